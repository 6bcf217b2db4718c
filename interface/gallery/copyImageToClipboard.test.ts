import { beforeEach, describe, expect, test, vi } from "vitest";
import { fakeBridge } from "../testing/fakeBridge";
import { copyImageToClipboard, NOT_SAVED_YET } from "./copyImageToClipboard";

vi.mock("../app/invoke", () => ({ invoke: fakeBridge.invoke }));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const path = "/home/u/Documents/Vellarion/Outputs/2026-01-02/a.png";

describe("copyImageToClipboard", () => {
  beforeEach(() => {
    fakeBridge.reset();
    toast.success.mockClear();
    toast.error.mockClear();
  });

  test("hands the path to the backend and shows the success toast for 2 s", async () => {
    fakeBridge.on("copy_image_to_clipboard", () => null);
    expect(await copyImageToClipboard(path)).toBe(true);
    expect(fakeBridge.calls).toEqual([
      { cmd: "copy_image_to_clipboard", args: { filePath: path } },
    ]);
    expect(toast.success).toHaveBeenCalledWith("Copied to Clipboard", { duration: 2000 });
    expect(toast.error).not.toHaveBeenCalled();
  });

  test("shows the backend's error text in the error toast for 3 s", async () => {
    fakeBridge.on("copy_image_to_clipboard", ({ filePath }) => {
      throw `File not found: ${String(filePath)}`;
    });
    expect(await copyImageToClipboard("/gone.png")).toBe(false);
    expect(toast.error).toHaveBeenCalledWith("Copy Failed", {
      description: "File not found: /gone.png",
      duration: 3000,
    });
    expect(toast.success).not.toHaveBeenCalled();
  });

  test.each([
    "https://v3.fal.media/files/cat.png",
    "http://127.0.0.1:47615/out.png",
    "blob:vellarion://localhost/1234",
    "data:image/png;base64,AAAA",
    "asset://localhost/%2Fa.png",
  ])("an image not saved yet (%s) is refused without calling the backend", async (value) => {
    expect(await copyImageToClipboard(value)).toBe(false);
    expect(fakeBridge.calls).toEqual([]);
    expect(toast.error).toHaveBeenCalledWith("Copy Failed", {
      description: NOT_SAVED_YET,
      duration: 3000,
    });
  });
});
