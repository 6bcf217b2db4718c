import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";

const invoke = vi.hoisted(() =>
  vi.fn(async (_cmd: string, _args?: unknown): Promise<unknown> => null),
);
vi.mock("../../app/invoke", () => ({ invoke }));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
vi.mock("../../models/useModelSchema", () => ({ useModelSchema: () => 0 }));

import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { ImageNodeData, WorkflowNode } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { NOT_SAVED_YET } from "../../gallery/copyImageToClipboard";
import { renderNodesOnGraph } from "../../testing/renderOnGraph";
import { ImagePreview } from "./ImagePreview";

const OUTPUTS = "/home/u/Documents/Vellarion/Outputs/2026-03-09";

function imageNode(data: Partial<ImageNodeData> = {}): WorkflowNode {
  const made = createCanvasNode("ImageNode", { x: 0, y: 0 }, 1, []);
  return { ...made, id: "img", data: { ...made.data, ...data } } as WorkflowNode;
}

const nodeElement = () => document.querySelector<HTMLElement>(".react-flow__node")!;
const button = (name: string) =>
  within(nodeElement()).getByRole("button", { name }) as HTMLButtonElement;

async function contextMenuItems() {
  fireEvent.contextMenu(screen.getByTestId("image-preview"));
  const menu = await screen.findByRole("menu");
  return within(menu).getAllByRole("menuitem");
}

describe("the image node", () => {
  it("without an output: the placeholder, the actions disabled, no saved mark", async () => {
    renderNodesOnGraph([imageNode()]);
    expect(screen.getByTestId("image-preview").style.aspectRatio).toBe("1 / 1");
    expect(nodeElement().querySelector("img[alt='Generated output']")).toBeNull();
    expect(button("Copy to Clipboard").disabled).toBe(true);
    expect(button("Fullscreen").disabled).toBe(true);
    expect(screen.queryByTestId("saved-mark")).toBeNull();
    const items = await contextMenuItems();
    expect(items.map((item) => [item.textContent, item.getAttribute("aria-disabled")])).toEqual([
      ["Copy Image", "true"],
      ["View Fullscreen", "true"],
    ]);
  });

  it("shows the remote picture first, then the saved file with the saved mark", async () => {
    renderNodesOnGraph([
      imageNode({ runState: "success", lastOutputUrl: "https://fal.media/o.png" }),
    ]);
    const picture = () =>
      nodeElement().querySelector<HTMLImageElement>("img[alt='Generated output']")!;
    expect(picture().getAttribute("src")).toBe("https://fal.media/o.png");
    expect(picture().getAttribute("draggable")).toBe("false");
    expect(button("Copy to Clipboard").disabled).toBe(false);
    expect(button("Fullscreen").disabled).toBe(false);
    expect(screen.queryByTestId("saved-mark")).toBeNull();
    const items = await contextMenuItems();
    expect(items.map((item) => item.getAttribute("aria-disabled"))).toEqual([null, null]);

    const saved = `${OUTPUTS}/20260309_140507_a.png`;
    act(() =>
      useWorkflowStore.getState().updateNode("img", { lastOutputUrl: saved, lastSavedPath: saved }),
    );
    expect(picture().getAttribute("src")).toBe("asset://localhost/" + encodeURIComponent(saved));
    expect(screen.getByTestId("saved-mark")).toBeTruthy();
  });

  it("copies the saved file through the backend, and refuses an output not saved yet", async () => {
    renderNodesOnGraph([
      imageNode({ runState: "success", lastOutputUrl: "https://fal.media/o.png" }),
    ]);
    const copies = () => invoke.mock.calls.filter(([cmd]) => cmd === "copy_image_to_clipboard");
    await userEvent.click(button("Copy to Clipboard"));
    expect(toast.error).toHaveBeenCalledWith("Copy Failed", {
      description: NOT_SAVED_YET,
      duration: 3000,
    });
    expect(copies()).toEqual([]);

    const saved = `${OUTPUTS}/20260309_140507_a.png`;
    act(() =>
      useWorkflowStore.getState().updateNode("img", { lastOutputUrl: saved, lastSavedPath: saved }),
    );
    const [copyImage] = await contextMenuItems();
    await userEvent.click(copyImage!);
    await vi.waitFor(() =>
      expect(copies()).toEqual([["copy_image_to_clipboard", { filePath: saved }]]),
    );
    expect(toast.success).toHaveBeenCalledWith("Copied to Clipboard", { duration: 2000 });
  });

  it("full screen opens the image viewer on the output; Escape closes it", async () => {
    const saved = `${OUTPUTS}/20260309_140507_a.png`;
    renderNodesOnGraph([
      imageNode({ runState: "success", lastOutputUrl: saved, lastSavedPath: saved }),
    ]);
    await userEvent.click(button("Fullscreen"));
    expect(screen.getByAltText("Fullscreen preview").getAttribute("src")).toBe(
      "asset://localhost/" + encodeURIComponent(saved),
    );
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByAltText("Fullscreen preview")).toBeNull();
  });

  it("wired images show as references", () => {
    const source = { ...createCanvasNode("MediaUploadNode", { x: 0, y: 0 }, 2, []), id: "src" };
    renderNodesOnGraph([
      {
        ...source,
        data: { ...source.data, mediaUrl: "/d/Vellarion/Uploads/r.png" },
      } as WorkflowNode,
      imageNode(),
    ]);
    act(() =>
      useWorkflowStore.getState().setEdges([
        {
          id: "e",
          source: "src",
          target: "img",
          targetHandle: "port:image_urls",
          type: "output",
        },
      ]),
    );
    const thumb = within(document.querySelector<HTMLElement>('[data-id="img"]')!).getByAltText(
      "Reference 1",
    );
    expect(thumb.getAttribute("src")).toBe(
      "asset://localhost/" + encodeURIComponent("/d/Vellarion/Uploads/r.png"),
    );
  });
});

describe("the image preview's copy and full-screen hooks", () => {
  const Viewer = ({ src, onClose }: { src: string | null; onClose: () => void }) => (
    <div role="dialog" aria-label="viewer" data-src={src ?? ""}>
      <button onClick={onClose}>close viewer</button>
    </div>
  );

  function preview(data: Partial<ImageNodeData>) {
    const onCopy = vi.fn();
    render(
      <div className="group/node">
        <ImagePreview
          data={{ kind: "ImageNode", ...data }}
          preset={undefined}
          previews={[]}
          onCopy={onCopy}
          FullscreenViewer={Viewer}
        />
      </div>,
    );
    return onCopy;
  }

  it.each([
    [
      "the saved file once there is one",
      { lastOutputUrl: "/o/a.png", lastSavedPath: "/o/a.png" },
      "/o/a.png",
    ],
    [
      "the remote URL before it is saved",
      { lastOutputUrl: "https://fal.media/o.png" },
      "https://fal.media/o.png",
    ],
  ])("copy hands over %s", async (_name, data, path) => {
    const onCopy = preview(data);
    await userEvent.click(screen.getByRole("button", { name: "Copy to Clipboard" }));
    fireEvent.contextMenu(screen.getByTestId("image-preview"));
    await userEvent.click(await screen.findByRole("menuitem", { name: "Copy Image" }));
    expect(onCopy.mock.calls).toEqual([[path], [path]]);
  });

  it("full screen shows the viewer with the displayable output, until it closes", async () => {
    preview({ lastOutputUrl: "/o/a.png" });
    await userEvent.click(screen.getByRole("button", { name: "Fullscreen" }));
    expect(screen.getByRole("dialog", { name: "viewer" }).dataset.src).toBe(
      "asset://localhost/" + encodeURIComponent("/o/a.png"),
    );
    await userEvent.click(screen.getByText("close viewer"));
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.contextMenu(screen.getByTestId("image-preview"));
    await userEvent.click(await screen.findByRole("menuitem", { name: "View Fullscreen" }));
    expect(screen.getByRole("dialog", { name: "viewer" })).toBeTruthy();
  });
});
