import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const backend = vi.hoisted(() => ({
  calls: [] as [string, Record<string, unknown>][],
  saveError: null as string | null,
}));

vi.mock("../app/invoke", () => ({
  invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
    backend.calls.push([cmd, args]);
    if (cmd === "save_generation_result") {
      if (backend.saveError) throw backend.saveError;
      return {
        generation_id: "g-1",
        file_path: "/docs/Vellarion/Outputs/2024-05-01/a.png",
        file_name: "a.png",
      };
    }
    if (cmd === "plugin:sql|load") return args.db;
    return [1, 1];
  }),
}));

import { toast } from "sonner";
import { DEFAULT_OUTPUT_DIRECTORY, useSettingsStore } from "../app/settingsStore";
import { autoSaveGeneration } from "./autoSaveGeneration";
import { INSERT_GENERATION, onGenerationComplete } from "./generationsTable";

let logs: unknown[][];
let warnings: unknown[][];
let toasts: unknown[][];
let completions: number;
let stopListening: () => void;

beforeEach(() => {
  useSettingsStore.setState({ outputDirectory: DEFAULT_OUTPUT_DIRECTORY });
  backend.calls.length = 0;
  backend.saveError = null;
  logs = [];
  warnings = [];
  toasts = [];
  completions = 0;
  vi.spyOn(console, "log").mockImplementation((...args) => void logs.push(args));
  vi.spyOn(console, "warn").mockImplementation((...args) => void warnings.push(args));
  vi.spyOn(toast, "success").mockImplementation((...args) => (toasts.push(args), 1));
  stopListening = onGenerationComplete(() => completions++);
});
afterEach(() => {
  stopListening();
  vi.restoreAllMocks();
});

describe("autoSaveGeneration", () => {
  it("saves the file, records the row, toasts, notifies and logs its four steps", async () => {
    const saved = await autoSaveGeneration(
      "node-1",
      "http://127.0.0.1:47615/files/out/a.png",
      "image",
      {
        prompt: "a fox",
        modelId: "fal-ai/flux/dev",
      },
    );
    expect(saved).toEqual({
      generationId: "g-1",
      filePath: "/docs/Vellarion/Outputs/2024-05-01/a.png",
    });
    expect(backend.calls[0]).toEqual([
      "save_generation_result",
      {
        req: {
          output_url: "http://127.0.0.1:47615/files/out/a.png",
          metadata: {
            prompt: "a fox",
            model_id: "fal-ai/flux/dev",
            workflow_snapshot: "{}",
            media_type: "image",
          },
        },
      },
    ]);
    const insert = backend.calls.find(([, a]) => a.query === INSERT_GENERATION)?.[1];
    expect(insert?.values).toEqual([
      "g-1",
      "/docs/Vellarion/Outputs/2024-05-01/a.png",
      "a fox",
      "fal-ai/flux/dev",
      "{}",
      "image",
      expect.any(Number),
    ]);
    expect(logs.map((l) => l[0])).toEqual([
      "[auto-save] Step 1: Calling save_generation_result for node node-1, mediaType=image, url=http://127.0.0.1:47615/files/out/a.png...",
      "[auto-save] Step 2: Backend saved file -> id=g-1, path=/docs/Vellarion/Outputs/2024-05-01/a.png",
      "[auto-save] Step 3: SQLite row inserted",
      "[auto-save] Step 4: GENERATION_COMPLETE emitted",
    ]);
    expect(toasts).toEqual([["Image Saved", { duration: 2000 }]]);
    expect(completions).toBe(1);
  });

  it.each([
    ["the default folder", DEFAULT_OUTPUT_DIRECTORY, undefined],
    ["an empty folder", "", undefined],
    ["a chosen folder", "/home/u/Documents/Renders", "/home/u/Documents/Renders"],
    ["a folder written from home", "~/Documents/My Renders", "~/Documents/My Renders"],
  ])("saves into the folder of the settings: %s", async (_, outputDirectory, outputDir) => {
    useSettingsStore.setState({ outputDirectory });
    await autoSaveGeneration("node-1", "https://x/a.png", "image");
    const [cmd, args] = backend.calls.find(([c]) => c === "save_generation_result") ?? [];
    expect(cmd).toBe("save_generation_result");
    const req = (args as { req: Record<string, unknown> }).req;
    if (outputDir === undefined) expect(req).not.toHaveProperty("output_dir");
    else expect(req.output_dir).toBe(outputDir);
  });

  it("cuts a long text output to 80 characters in its first line", async () => {
    const text = "x".repeat(100);
    await autoSaveGeneration("n", text, "text");
    expect(logs[0]?.[0]).toBe(
      `[auto-save] Step 1: Calling save_generation_result for node n, mediaType=text, url=${"x".repeat(80)}...`,
    );
    expect(toasts[0]?.[0]).toBe("Text Saved");
  });

  it("resolves to null with a warning, and nothing else, when the backend fails", async () => {
    backend.saveError = "Download failed with status: 404 Not Found";
    expect(await autoSaveGeneration("node-7", "https://x/a.mp4", "video")).toBeNull();
    expect(warnings).toEqual([
      [
        "[auto-save] Failed to save video output for node node-7:",
        "Download failed with status: 404 Not Found",
      ],
    ]);
    expect(toasts).toEqual([]);
    expect(completions).toBe(0);
    expect(backend.calls.some(([cmd]) => cmd.startsWith("plugin:sql"))).toBe(false);
  });
});
