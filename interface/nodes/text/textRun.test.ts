import { beforeEach, describe, expect, test, vi } from "vitest";

vi.mock("../../app/invoke", () => ({ invoke: async () => null }));

import { useSettingsStore } from "../../app/settingsStore";
import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { WorkflowEdge, WorkflowNode, WorkflowNodeKind } from "../../editor/types";
import { CANCELLED_BY_USER, useWorkflowStore } from "../../editor/workflowStore";
import { createFakeRunServices, settle } from "../../testing/fakeRunServices";
import { runGeneration } from "../generation/runGeneration";
import { toggleTextInputMode } from "./TextNode";
import { MEDIA_REUPLOAD_NEEDED, textRunRules } from "./textRunRules";

function node(kind: WorkflowNodeKind, id: string, data: Record<string, unknown> = {}) {
  const made = createCanvasNode(kind, { x: 0, y: 0 }, 1, []);
  return { ...made, id, data: { ...made.data, ...data } } as WorkflowNode;
}

const edge = (source: string, target: string, port: string): WorkflowEdge => ({
  id: `e-${source}-${port}`,
  source,
  target,
  targetHandle: `port:${port}`,
  type: "output",
  data: {},
});

const store = () => useWorkflowStore.getState();
const dataOf = (id: string) =>
  store().nodes.find((n) => n.id === id)!.data as Record<string, unknown>;

let fake: ReturnType<typeof createFakeRunServices>;

beforeEach(() => {
  useSettingsStore.setState({ falApiKey: "fal-key" });
  fake = createFakeRunServices();
});

const llm = (extra: Record<string, unknown> = {}) =>
  node("TextNode", "llm", { inputs: { prompt: " describe it " }, ...extra });

describe("a language-model run", () => {
  test("goes through the router's vision route with the wired image, system prompt and model", async () => {
    useWorkflowStore
      .getState()
      .loadWorkflow(
        "w",
        "W",
        [
          node("ImageNode", "img", { lastOutputUrl: "https://fal.media/fox.png" }),
          node("TextNode", "sys", { textInputMode: true, text: "Be brief." }),
          llm({ text: "old", lastSavedPath: "/old.txt" }),
          node("ImageNode", "down"),
        ],
        [
          edge("img", "llm", "image_url"),
          edge("sys", "llm", "system_prompt"),
          edge("llm", "down", "prompt"),
        ],
      );
    void runGeneration("llm", textRunRules, fake.services);
    await settle();
    const [job] = fake.jobs;
    expect(job!.endpoint).toBe("openrouter/router/vision");
    expect(job!.input).toEqual({
      prompt: "describe it",
      model: "google/gemini-3-pro-preview",
      reasoning: true,
      system_prompt: "Be brief.",
      image_urls: ["https://fal.media/fox.png"],
    });

    for (const [status, progress] of [
      ["IN_QUEUE", 0.2],
      ["IN_PROGRESS", 0.6],
    ] as const) {
      job!.update({ status });
      expect(dataOf("llm")).toMatchObject({ runState: "running", progress });
    }

    job!.finish({ output: "A **fox**.", reasoning: "…" });
    await settle();
    expect(dataOf("llm")).toMatchObject({
      runState: "success",
      progress: 1,
      text: "A **fox**.",
      lastSavedPath: null,
    });
    expect(store().edges.find((e) => e.source === "llm")!.data?.pulse).toBe(true);
    expect(fake.saves.map((s) => s.args)).toEqual([
      [
        "llm",
        "A **fox**.",
        "text",
        { prompt: "describe it", modelId: "google/gemini-3-pro-preview" },
      ],
    ]);
    fake.saves[0]!.settle({ generationId: "g", filePath: "/Outputs/a.txt" });
    await settle();
    expect(dataOf("llm")).toMatchObject({ lastSavedPath: "/Outputs/a.txt", text: "A **fox**." });
  });

  test("an empty output keeps no text, saves nothing", async () => {
    useWorkflowStore.getState().loadWorkflow("w", "W", [llm({ text: "old" })], []);
    void runGeneration("llm", textRunRules, fake.services);
    await settle();
    expect(fake.jobs[0]!.endpoint).toBe("openrouter/router");
    fake.jobs[0]!.finish({ output: [] });
    await settle();
    expect(dataOf("llm")).toMatchObject({ runState: "success", text: "" });
    expect(fake.saves).toEqual([]);
  });

  test("a blob address fails the run and keeps the old text", async () => {
    useWorkflowStore
      .getState()
      .loadWorkflow(
        "w",
        "W",
        [
          node("MediaUploadNode", "up", { mediaUrl: "blob:vellarion://localhost/1" }),
          llm({ text: "old" }),
        ],
        [edge("up", "llm", "image_url")],
      );
    await runGeneration("llm", textRunRules, fake.services);
    expect(dataOf("llm")).toMatchObject({
      runState: "error",
      errorMessage: MEDIA_REUPLOAD_NEEDED,
      text: "old",
    });
    expect(fake.jobs).toEqual([]);
    expect(store().abortControllers).toEqual({});
  });

  test("switching to typed text cancels the run, and its late result changes nothing", async () => {
    fake = createFakeRunServices({ ignoreAbort: true });
    useWorkflowStore.getState().loadWorkflow("w", "W", [llm({ text: "kept" })], []);
    void runGeneration("llm", textRunRules, fake.services);
    await settle();
    toggleTextInputMode("llm");
    expect(dataOf("llm")).toMatchObject({
      runState: "idle",
      progress: 0,
      errorMessage: CANCELLED_BY_USER,
      textInputMode: true,
    });
    fake.jobs[0]!.update({ status: "IN_PROGRESS" });
    fake.jobs[0]!.finish({ output: "late" });
    await settle();
    expect(dataOf("llm")).toMatchObject({ runState: "idle", progress: 0, text: "kept" });
    expect(fake.saves).toEqual([]);
    toggleTextInputMode("llm");
    expect(dataOf("llm")).toMatchObject({ textInputMode: false, text: "kept" });
  });
});
