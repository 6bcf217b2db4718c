import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

// No credential store: the tests set the key themselves.
vi.mock("../../app/invoke", () => ({ invoke: async () => null }));

import { useSettingsStore } from "../../app/settingsStore";
import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import { openWorkflow } from "../../editor/canvas/openWorkflow";
import { projectRecordToSave } from "../../editor/canvas/projectRecordToSave";
import { useProjectStore } from "../../editor/projects/projectStore";
import type {
  ProjectRecord,
  WorkflowEdge,
  WorkflowNode,
  WorkflowNodeKind,
} from "../../editor/types";
import { CANCELLED_BY_USER, useWorkflowStore } from "../../editor/workflowStore";
import { buildFalModelConfig } from "../../models/fal/buildFalModelConfig";
import { dynamicModelConfigCache } from "../../models/modelConfigCache";
import { modelCacheKey, type ProviderModelRef } from "../../models/modelRef";
import { formatModelString } from "../../models/modelString";
import { deferred } from "../../testing/fakeBridge";
import { createFakeRunServices, settle, type FakeJob } from "../../testing/fakeRunServices";
import { stopNodeRun } from "../../editor/projects/runWrites";
import { replicateOnFalMessage } from "../fal/FalRunner";
import { FAL_KEY_NOT_CONFIGURED } from "../fal/falTexts";
import { notAMediaFileMessage } from "../fal/localFile";
import { audioRunRules as audioNodeRules } from "../audio/audioRunRules";
import { imageRunRules } from "../image/imageRunRules";
import { textRunRules } from "../text/textRunRules";
import { videoRunRules } from "../video/videoRunRules";
import { mediaRunRules, type GenerationRunRules } from "./generationKind";
import { changeNodeModel } from "./modelSwitch";
import { mediaNodeEndpoint } from "./runEndpoint";
import { LINKED_PROMPT_EMPTY, PROMPT_REQUIRED, runGeneration } from "./runGeneration";

const VELLARION = "/home/u/Documents/Vellarion";
const audioRunRules = mediaRunRules("AudioNode", "audio", mediaNodeEndpoint);

function node(
  kind: WorkflowNodeKind,
  id: string,
  data: Record<string, unknown> = {},
): WorkflowNode {
  const made = createCanvasNode(kind, { x: 0, y: 0 }, 1, []);
  return { ...made, id, data: { ...made.data, ...data } } as WorkflowNode;
}

const edge = (source: string, target: string, port: string): WorkflowEdge => ({
  id: `e-${source}-${target}-${port}`,
  source,
  target,
  targetHandle: `port:${port}`,
  type: "output",
  data: {},
});

function load(nodes: WorkflowNode[], edges: WorkflowEdge[] = []) {
  useWorkflowStore.getState().loadWorkflow("w", "W", nodes, edges);
}

const store = () => useWorkflowStore.getState();
const dataOf = (id: string) =>
  store().nodes.find((n) => n.id === id)!.data as Record<string, unknown>;

let fake: ReturnType<typeof createFakeRunServices>;

beforeEach(() => {
  vi.useRealTimers();
  useSettingsStore.setState({
    falApiKey: "fal-key",
    keyReadErrors: { falApiKey: null, replicateApiKey: null },
  });
  // Runs an earlier test left going are forgotten.
  useWorkflowStore.setState({ abortControllers: {}, parkedAbortControllers: {} });
  fake = createFakeRunServices();
});

const imageWithPrompt = (prompt = "a red fox", extra: Record<string, unknown> = {}) =>
  node("ImageNode", "img", { inputs: { prompt }, ...extra });

describe("before the run starts", () => {
  test.each([
    ["no Fal key", null, "a fox", [], FAL_KEY_NOT_CONFIGURED],
    ["an empty typed prompt", "fal-key", "   ", [], PROMPT_REQUIRED],
    ["a linked text of blanks", "fal-key", "a fox", ["  \n "], LINKED_PROMPT_EMPTY],
  ])("%s: an error, and no request", async (_name, key, typed, linked, message) => {
    useSettingsStore.setState({ falApiKey: key });
    const texts = linked.map((text, i) => node("TextNode", `t${i}`, { text }));
    load(
      [...texts, imageWithPrompt(typed, { lastSavedPath: "/kept.png", progress: 0.25 })],
      texts.map((t) => edge(t.id, "img", "prompt")),
    );
    await runGeneration("img", imageRunRules, fake.services);
    expect(dataOf("img")).toMatchObject({
      runState: "error",
      errorMessage: message,
      lastSavedPath: "/kept.png",
      progress: 0.25,
    });
    expect(fake.jobs).toEqual([]);
    expect(store().abortControllers).toEqual({});
  });

  test("a stored key the keyring would not give says so, not that no key is set", async () => {
    useSettingsStore.setState({
      falApiKey: null,
      keyReadErrors: { falApiKey: "The keyring is locked", replicateApiKey: null },
    });
    load([imageWithPrompt()]);
    await runGeneration("img", imageRunRules, fake.services);
    expect(dataOf("img")).toMatchObject({
      runState: "error",
      errorMessage: "Fal API key could not be read: The keyring is locked",
    });
    expect(fake.jobs).toEqual([]);
  });

  test("a model without a prompt port runs with no prompt at all", async () => {
    const isolation = { provider: "fal", id: "fal-ai/elevenlabs/audio-isolation" };
    load([node("AudioNode", "aud", { model: isolation, inputs: { prompt: "" } })]);
    void runGeneration("aud", audioRunRules, fake.services);
    await settle();
    expect(fake.jobs[0]).toMatchObject({
      endpoint: "fal-ai/elevenlabs/audio-isolation",
      input: {},
    });
  });

  test("a running node does not start a second run", async () => {
    load([imageWithPrompt()]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    await runGeneration("img", imageRunRules, fake.services);
    expect(fake.jobs).toHaveLength(1);
  });
});

describe("a run", () => {
  test("goes from running through half way to success, pulses its edges and saves its output", async () => {
    load(
      [imageWithPrompt("  a red fox  ", { lastSavedPath: "/old.png" }), node("VideoNode", "vid")],
      [edge("img", "vid", "image_url")],
    );
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    expect(dataOf("img")).toMatchObject({
      runState: "running",
      progress: 0,
      errorMessage: null,
      lastSavedPath: null,
    });
    const controller = store().abortControllers.img;
    expect(controller).toBeInstanceOf(AbortController);

    const [job] = fake.jobs;
    expect(job!.endpoint).toBe("fal-ai/nano-banana-pro");
    expect(job!.input).toEqual({ prompt: "a red fox" });
    expect(job!.options.logs).toBe(true);
    job!.update({ status: "IN_QUEUE", queue_position: 2 });
    expect(dataOf("img").progress).toBe(0);
    job!.update({ status: "IN_PROGRESS" });
    expect(dataOf("img").progress).toBe(0.5);

    vi.useFakeTimers();
    job!.finish({ images: [{ url: "https://fal.media/out.png" }] });
    await settle();
    expect(dataOf("img")).toMatchObject({
      runState: "success",
      progress: 1,
      lastOutputUrl: "https://fal.media/out.png",
      lastSavedPath: null,
    });
    expect(store().edges[0]!.data?.pulse).toBe(true);
    vi.advanceTimersByTime(900);
    expect(store().edges[0]!.data?.pulse).toBe(false);
    vi.useRealTimers();
    expect(store().abortControllers).toEqual({});

    expect(fake.saves.map((s) => s.args)).toEqual([
      [
        "img",
        "https://fal.media/out.png",
        "image",
        { prompt: "a red fox", modelId: "fal-ai/nano-banana-pro" },
      ],
    ]);
    fake.saves[0]!.settle({ generationId: "g1", filePath: `${VELLARION}/Outputs/a.png` });
    await settle();
    expect(dataOf("img")).toMatchObject({
      lastSavedPath: `${VELLARION}/Outputs/a.png`,
      lastOutputUrl: `${VELLARION}/Outputs/a.png`,
    });
  });

  test("a result without a media URL is a success with no output and no save", async () => {
    load([imageWithPrompt("x", { lastOutputUrl: "https://old.png" })]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    fake.jobs[0]!.finish({ text: "no picture" });
    await settle();
    expect(dataOf("img")).toMatchObject({ runState: "success", progress: 1, lastOutputUrl: null });
    expect(fake.saves).toEqual([]);
  });

  test("a failed save leaves the remote URL and no saved path", async () => {
    load([imageWithPrompt()]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    fake.jobs[0]!.finish({ image: { url: "https://fal.media/o.png" } });
    await settle();
    fake.saves[0]!.settle(null);
    await settle();
    expect(dataOf("img")).toMatchObject({
      lastOutputUrl: "https://fal.media/o.png",
      lastSavedPath: null,
    });
  });

  test("an older run's late save does not replace a newer run's output", async () => {
    load([imageWithPrompt()]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/first.png" }] });
    await settle();
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    fake.jobs[1]!.finish({ images: [{ url: "https://fal.media/second.png" }] });
    await settle();
    fake.saves[1]!.settle({ generationId: "g2", filePath: "/out/second.png" });
    await settle();
    fake.saves[0]!.settle({ generationId: "g1", filePath: "/out/first.png" });
    await settle();
    expect(dataOf("img")).toMatchObject({
      lastOutputUrl: "/out/second.png",
      lastSavedPath: "/out/second.png",
    });
  });

  test("an older run saved while the next one runs keeps that output saved until the next succeeds", async () => {
    load([imageWithPrompt()]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/first.png" }] });
    await settle();
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    fake.saves[0]!.settle({ generationId: "g1", filePath: "/out/first.png" });
    await settle();
    expect(dataOf("img")).toMatchObject({ runState: "running", lastOutputUrl: "/out/first.png" });
    fake.jobs[1]!.finish({ images: [{ url: "https://fal.media/second.png" }] });
    await settle();
    // The saved mark is the earlier output's: it goes with it.
    expect(dataOf("img")).toMatchObject({
      lastOutputUrl: "https://fal.media/second.png",
      lastSavedPath: null,
    });
  });

  test("a node deleted during its run is not brought back; its output is still saved", async () => {
    load([imageWithPrompt()]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    store().setNodes([]);
    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/o.png" }] });
    await settle();
    fake.saves[0]?.settle({ generationId: "g", filePath: "/o.png" });
    await settle();
    expect(store().nodes).toEqual([]);
    expect(fake.saves).toHaveLength(1);
  });
});

describe("failures", () => {
  test.each([
    [
      "an error's message",
      new Error("prompt: String should have at most 10 characters"),
      "prompt: String should have at most 10 characters",
    ],
    ["a bare text", "forbidden path", "Generation failed"],
    ["an error without a message", new Error(""), "Generation failed"],
  ])("%s", async (_name, failure, message) => {
    load([imageWithPrompt()]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    fake.jobs[0]!.update({ status: "IN_PROGRESS" });
    fake.jobs[0]!.fail(failure);
    await settle();
    expect(dataOf("img")).toMatchObject({
      runState: "error",
      errorMessage: message,
      progress: 0.5,
    });
    expect(store().abortControllers).toEqual({});
  });

  test("an upload that fails ends the run in error, not running", async () => {
    load(
      [
        node("MediaUploadNode", "up", { mediaUrl: `${VELLARION}/Uploads/a.png` }),
        imageWithPrompt(),
      ],
      [edge("up", "img", "image_urls")],
    );
    fake.failUploadsWith(new Error("Only files under Documents/Vellarion can be uploaded"));
    await runGeneration("img", imageRunRules, fake.services);
    expect(dataOf("img")).toMatchObject({
      runState: "error",
      errorMessage: "Only files under Documents/Vellarion can be uploaded",
    });
    expect(fake.jobs).toEqual([]);
    expect(store().abortControllers).toEqual({});
  });

  test("a Replicate model is refused before anything is uploaded or sent", async () => {
    const replicate = { provider: "replicate", id: "stability-ai/sdxl", version: "latest" };
    load(
      [
        node("MediaUploadNode", "up", { mediaUrl: `${VELLARION}/Uploads/a.png` }),
        imageWithPrompt("x", { model: replicate }),
      ],
      [edge("up", "img", "image")],
    );
    await runGeneration("img", imageRunRules, fake.services);
    expect(dataOf("img")).toMatchObject({
      runState: "error",
      errorMessage: replicateOnFalMessage("stability-ai/sdxl"),
    });
    expect(fake.uploads).toEqual([]);
    expect(fake.jobs).toEqual([]);
  });

  test("a text naming a file, wired into a media port, is never read as that file", async () => {
    const path = `${VELLARION}/Outputs/secret.png`;
    load(
      [node("TextNode", "t", { text: path }), imageWithPrompt()],
      [edge("t", "img", "image_urls")],
    );
    await runGeneration("img", imageRunRules, fake.services);
    expect(dataOf("img")).toMatchObject({
      runState: "error",
      errorMessage: notAMediaFileMessage(path),
    });
    expect(fake.uploads).toEqual([]);
  });
});

describe("cancel", () => {
  async function startAndCancel() {
    load([imageWithPrompt()]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    const controller = store().abortControllers.img!;
    store().cancelNodeRun("img");
    await settle();
    return controller;
  }

  test("while queued leaves the node idle, and the request's later news changes nothing", async () => {
    fake = createFakeRunServices({ ignoreAbort: true });
    const controller = await startAndCancel();
    expect(controller.signal.aborted).toBe(true);
    const cancelled = { runState: "idle", progress: 0, errorMessage: CANCELLED_BY_USER };
    expect(dataOf("img")).toMatchObject(cancelled);
    fake.jobs[0]!.update({ status: "IN_PROGRESS" });
    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/late.png" }] });
    await settle();
    expect(dataOf("img")).toMatchObject({ ...cancelled, lastOutputUrl: null });
    expect(fake.saves).toEqual([]);
  });

  test("a failure of the cancelled request changes nothing", async () => {
    fake = createFakeRunServices({ ignoreAbort: true });
    await startAndCancel();
    fake.jobs[0]!.fail(new Error("late failure"));
    await settle();
    expect(dataOf("img")).toMatchObject({ runState: "idle", errorMessage: CANCELLED_BY_USER });
  });

  test("a new run right after a cancel stays cancellable when the old request ends first", async () => {
    fake = createFakeRunServices({ ignoreAbort: true });
    await startAndCancel();
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    const second = store().abortControllers.img!;
    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/old.png" }] });
    await settle();
    expect(store().abortControllers.img).toBe(second);
    expect(dataOf("img").runState).toBe("running");
    store().cancelNodeRun("img");
    expect(second.signal.aborted).toBe(true);
    fake.jobs[1]!.finish({ images: [{ url: "https://fal.media/new.png" }] });
    await settle();
    expect(dataOf("img")).toMatchObject({ runState: "idle", lastOutputUrl: null });
  });

  test("stops the request's own polling through its signal", async () => {
    await startAndCancel();
    expect(fake.jobs[0]!.options.signal?.aborted).toBe(true);
    expect(dataOf("img").runState).toBe("idle");
  });
});

describe("a run goes on when its workflow is left", () => {
  // Each kind: its rules, the result its job gives, and what that shows.
  const kinds: [WorkflowNodeKind, GenerationRunRules, unknown, Record<string, unknown>][] = [
    [
      "ImageNode",
      imageRunRules,
      { images: [{ url: "https://fal.media/o.png" }] },
      { lastOutputUrl: "https://fal.media/o.png" },
    ],
    [
      "VideoNode",
      videoRunRules,
      { video: { url: "https://fal.media/o.mp4" } },
      { lastOutputUrl: "https://fal.media/o.mp4" },
    ],
    ["TextNode", textRunRules, { output: "a story" }, { text: "a story" }],
    [
      "AudioNode",
      audioNodeRules,
      { audio: { url: "https://fal.media/o.mp3" } },
      { lastOutputUrl: "https://fal.media/o.mp3" },
    ],
  ];
  const saved = `${VELLARION}/Outputs/o`;

  const record = (
    id: string,
    nodes: WorkflowNode[],
    edges: WorkflowEdge[] = [],
  ): ProjectRecord => ({
    id,
    name: id,
    createdAt: 1,
    lastModified: 1,
    nodes,
    edges,
    viewport: { x: 0, y: 0, zoom: 1 },
  });
  const stored = (projectId: string, nodeId: string) =>
    useProjectStore
      .getState()
      .projects.find((p) => p.id === projectId)
      ?.nodes.find((n) => n.id === nodeId)?.data as Record<string, unknown> | undefined;

  /** The canvas's way: the open workflow is saved into its record, then the other one opened. */
  function switchTo(projectId: string) {
    const projects = useProjectStore.getState();
    const open = projects.projects.find((p) => p.id === store().id);
    projects.upsertProject(projectRecordToSave(store(), open, Date.now()));
    openWorkflow(projects.projects.find((p) => p.id === projectId) ?? record(projectId, []));
  }

  /**
   * Project "p" open with the node "n" wired into a video node, and its
   * duplicate "copy", whose nodes and edge have the same ids.
   */
  function openWithDuplicate(n: WorkflowNode) {
    const nodes = [n, node("VideoNode", "v")];
    const edges = [edge("n", "v", "image_url")];
    useProjectStore.setState({
      projects: [record("p", nodes, edges), record("copy", nodes, edges)],
    });
    openWorkflow(record("p", []));
  }
  const pulse = () => store().edges[0]!.data?.pulse;

  beforeEach(() => {
    useProjectStore.setState({ projects: [], activeProjectId: null });
  });

  test.each(kinds)(
    "%s: its end and its save land in its own project, never in the duplicate open by then",
    async (kind, rules, result, shown) => {
      openWithDuplicate(node(kind, "n", { inputs: { prompt: "a fox" } }));
      void runGeneration("n", rules, fake.services);
      await settle();
      switchTo("copy");
      const [job] = fake.jobs;
      expect(job!.options.signal!.aborted).toBe(false);
      const duplicate = structuredClone(dataOf("n"));

      job!.update({ status: "IN_PROGRESS" });
      job!.finish(result);
      await settle();
      expect(stored("p", "n")).toMatchObject({ runState: "success", progress: 1, ...shown });
      fake.saves[0]!.settle({ generationId: "g", filePath: saved });
      await settle();
      expect(stored("p", "n")).toMatchObject({ lastSavedPath: saved });
      expect(dataOf("n")).toEqual(duplicate);
      expect(stored("copy", "n")).toEqual(duplicate);
      expect(pulse()).toBeUndefined();

      switchTo("p");
      expect(dataOf("n")).toMatchObject({ runState: "success", lastSavedPath: saved });
    },
  );

  test("a failure lands in its own project as the node's error", async () => {
    openWithDuplicate(node("ImageNode", "n", { inputs: { prompt: "a fox" } }));
    void runGeneration("n", imageRunRules, fake.services);
    await settle();
    switchTo("copy");
    fake.jobs[0]!.fail(new Error("prompt: too long"));
    await settle();
    expect(stored("p", "n")).toMatchObject({ runState: "error", errorMessage: "prompt: too long" });
    expect(store().abortControllers).toEqual({});
    expect(store().parkedAbortControllers).toEqual({});
  });

  test("back before its job ends, the node shows it running, then its end and its save", async () => {
    openWithDuplicate(node("ImageNode", "n", { inputs: { prompt: "a fox" } }));
    void runGeneration("n", imageRunRules, fake.services);
    await settle();
    switchTo("copy");
    fake.jobs[0]!.update({ status: "IN_PROGRESS" });
    switchTo("p");
    expect(dataOf("n")).toMatchObject({ runState: "running", progress: 0.5 });
    expect(store().abortControllers.n!.signal).toBe(fake.jobs[0]!.options.signal);

    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/o.png" }] });
    await settle();
    expect(dataOf("n")).toMatchObject({
      runState: "success",
      lastOutputUrl: "https://fal.media/o.png",
    });
    expect(pulse()).toBe(true);
    fake.saves[0]!.settle({ generationId: "g", filePath: saved });
    await settle();
    expect(dataOf("n")).toMatchObject({ lastOutputUrl: saved, lastSavedPath: saved });
  });

  test("back before its job ends, Stop cancels it: its late result is dropped", async () => {
    fake = createFakeRunServices({ ignoreAbort: true });
    openWithDuplicate(node("ImageNode", "n", { inputs: { prompt: "a fox" } }));
    void runGeneration("n", imageRunRules, fake.services);
    await settle();
    switchTo("copy");
    switchTo("p");
    store().cancelNodeRun("n");
    expect(fake.jobs[0]!.options.signal!.aborted).toBe(true);
    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/late.png" }] });
    await settle();
    expect(dataOf("n")).toMatchObject({
      runState: "idle",
      progress: 0,
      errorMessage: CANCELLED_BY_USER,
      lastOutputUrl: null,
    });
    expect(stored("p", "n")).not.toMatchObject({ runState: "success" });
    expect(fake.saves).toEqual([]);
  });

  test("a save that ends after the user left and came back still writes its paths", async () => {
    openWithDuplicate(node("ImageNode", "n", { inputs: { prompt: "a fox" } }));
    void runGeneration("n", imageRunRules, fake.services);
    await settle();
    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/o.png" }] });
    await settle();
    switchTo("copy");
    switchTo("p");
    fake.saves[0]!.settle({ generationId: "g", filePath: saved });
    await settle();
    expect(dataOf("n")).toMatchObject({ lastOutputUrl: saved, lastSavedPath: saved });
  });

  test("a project deleted meanwhile takes nothing; the output is still saved", async () => {
    openWithDuplicate(node("ImageNode", "n", { inputs: { prompt: "a fox" } }));
    void runGeneration("n", imageRunRules, fake.services);
    await settle();
    switchTo("copy");
    useProjectStore.getState().deleteProject("p");
    const projects = useProjectStore.getState().projects;
    const duplicate = structuredClone(dataOf("n"));
    fake.jobs[0]!.finish({ images: [{ url: "https://fal.media/o.png" }] });
    await settle();
    fake.saves[0]!.settle({ generationId: "g", filePath: saved });
    await settle();
    expect(fake.saves).toHaveLength(1);
    expect(useProjectStore.getState().projects).toBe(projects);
    expect(dataOf("n")).toEqual(duplicate);
  });
});

describe("the job's record, kept with the node while the job runs", () => {
  const stored = () =>
    useProjectStore.getState().projects[0]?.nodes.find((n) => n.id === "img")?.data as
      Record<string, unknown> | undefined;

  /** Project "w" open, its image node fed by an imported file (uploaded first). */
  function openWithUpload() {
    const nodes = [
      node("MediaUploadNode", "up", {
        mediaUrl: `${VELLARION}/Uploads/a.png`,
        outputType: "image",
      }),
      imageWithPrompt("  a fox  ", { lastSavedPath: "/old.png" }),
    ];
    const edges = [edge("up", "img", "image_url")];
    useProjectStore.setState({
      projects: [
        {
          id: "w",
          name: "W",
          createdAt: 1,
          lastModified: 1,
          nodes,
          edges,
          viewport: { x: 0, y: 0, zoom: 1 },
        },
      ],
    });
    openWorkflow({ id: "w", name: "W", nodes, edges, viewport: { x: 0, y: 0, zoom: 1 } });
  }

  test("the start is in the stored record at once; the job, with what it takes to follow it again, once the queue has it", async () => {
    openWithUpload();
    const upload = deferred<string>();
    fake.services.upload = vi.fn(() => upload.promise);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    const started = {
      runState: "running",
      progress: 0,
      errorMessage: null,
      lastSavedPath: null,
      falJob: null,
    };
    expect(dataOf("img")).toMatchObject(started);
    expect(stored()).toMatchObject(started);

    upload.resolve("https://cdn.test/a.png");
    await settle();
    const [job] = fake.jobs;
    const falJob = {
      projectId: "w",
      nodeId: "img",
      endpoint: job!.endpoint,
      requestId: job!.requestId,
      prompt: "a fox",
      submittedAt: expect.any(Number),
    };
    expect(dataOf("img")).toMatchObject({ runState: "running", falJob });
    expect(stored()).toMatchObject({ runState: "running", falJob });
  });

  test.each<[string, (job: FakeJob) => void, Record<string, unknown>]>([
    [
      "a success",
      (job) => job.finish({ images: [{ url: "https://fal.media/o.png" }] }),
      { runState: "success" },
    ],
    ["a failure", (job) => job.fail(new Error("prompt: too long")), { runState: "error" }],
    ["a Stop", () => stopNodeRun("img"), { runState: "idle", errorMessage: CANCELLED_BY_USER }],
  ])("%s drops it, in the node and in its stored record", async (_name, end, state) => {
    openWithUpload();
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    expect(stored()?.falJob).toMatchObject({ requestId: fake.jobs[0]!.requestId });
    end(fake.jobs[0]!);
    await settle();
    expect(dataOf("img")).toMatchObject({ ...state, falJob: null });
    expect(stored()).toMatchObject({ ...state, falJob: null });
  });

  test("a run stopped before the queue had its job keeps none", async () => {
    openWithUpload();
    const upload = deferred<string>();
    fake.services.upload = vi.fn(() => upload.promise);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    stopNodeRun("img");
    upload.resolve("https://cdn.test/a.png");
    await settle();
    expect(fake.jobs).toEqual([]);
    expect(stored()).toMatchObject({ runState: "idle", falJob: null });
  });
});

describe("what is sent", () => {
  const media = (id: string, file: string) =>
    node("MediaUploadNode", id, { mediaUrl: `${VELLARION}/Uploads/${file}`, outputType: "image" });

  test("two images into a list port go as two uploaded URLs in edge order, to the edit endpoint", async () => {
    load(
      [
        media("a", "a.png"),
        node("ImageNode", "b", { lastOutputUrl: "https://fal.media/b.png" }),
        imageWithPrompt(),
      ],
      [edge("a", "img", "image_urls"), edge("b", "img", "image")],
    );
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    expect(fake.uploads).toEqual([`${VELLARION}/Uploads/a.png`, "https://fal.media/b.png"]);
    expect(fake.jobs[0]).toMatchObject({
      endpoint: "fal-ai/nano-banana-pro/edit",
      input: {
        prompt: "a red fox",
        image_urls: ["https://cdn.test/a.png", "https://fal.media/b.png"],
      },
    });
  });

  describe("an imported model's list inputs", () => {
    const FIXTURES = "../../../tests/fixtures/real-services/fal-openapi";
    const documents = import.meta.glob<unknown>(
      "../../../tests/fixtures/real-services/fal-openapi/*.json",
      { eager: true, import: "default" },
    );

    // The model as the schema hook leaves it: converted from its real
    // description and in the cache.
    function imported(id: string): ProviderModelRef {
      const document = documents[`${FIXTURES}/${id.replaceAll("/", "__")}.json`];
      const config = buildFalModelConfig({ provider: "fal", id }, document);
      dynamicModelConfigCache.set(modelCacheKey(config.model), config);
      return { provider: "fal", id };
    }

    const upload = (id: string, file: string, outputType: string) =>
      node("MediaUploadNode", id, { mediaUrl: `${VELLARION}/Uploads/${file}`, outputType });

    afterEach(() => dynamicModelConfigCache.clear());

    test.each([
      ["fal-ai/ffmpeg-api/merge-audios", "AudioNode", audioRunRules, "audio_urls", "audio", "mp3"],
      ["fal-ai/ideogram/v3", "ImageNode", imageRunRules, "image_urls", "image", "png"],
      [
        "fal-ai/kling-video/o1/reference-to-video",
        "VideoNode",
        videoRunRules,
        "image_urls",
        "image",
        "png",
      ],
      ["kling/v4/image-to-video", "VideoNode", videoRunRules, "middle_image_urls", "image", "png"],
    ] as const)(
      "%s: every local file wired into the list port is uploaded and sent, in edge order",
      async (id, kind, rules, port, outputType, extension) => {
        const model = imported(id);
        // Drawn second first: the order of the edges counts, not that of the nodes.
        load(
          [
            upload("first", `first.${extension}`, outputType),
            upload("second", `second.${extension}`, outputType),
            node(kind, "target", { model, inputs: { prompt: "together" } }),
          ],
          [edge("second", "target", port), edge("first", "target", port)],
        );
        void runGeneration("target", rules, fake.services);
        await settle();
        expect(fake.uploads).toEqual([
          `${VELLARION}/Uploads/second.${extension}`,
          `${VELLARION}/Uploads/first.${extension}`,
        ]);
        expect(fake.jobs[0]!.endpoint).toBe(id);
        expect(fake.jobs[0]!.input[port]).toEqual([
          `https://cdn.test/second.${extension}`,
          `https://cdn.test/first.${extension}`,
        ]);
      },
    );

    test("a single-value port of an imported model still gets the first value alone", async () => {
      const model = imported("kling/v4/image-to-video");
      load(
        [
          upload("a", "a.png", "image"),
          upload("b", "b.png", "image"),
          node("VideoNode", "vid", { model, inputs: { prompt: "a start" } }),
        ],
        [edge("a", "vid", "start_image_url"), edge("b", "vid", "start_image_url")],
      );
      void runGeneration("vid", videoRunRules, fake.services);
      await settle();
      expect(fake.jobs[0]!.input).toEqual({
        prompt: "a start",
        start_image_url: "https://cdn.test/a.png",
      });
    });
  });

  test("a linked prompt replaces the typed one; a second text into the prompt is not sent", async () => {
    load(
      [
        node("TextNode", "t1", { text: " a linked fox " }),
        node("TextNode", "t2", { text: "ignored" }),
        imageWithPrompt("typed"),
      ],
      [edge("t1", "img", "prompt"), edge("t2", "img", "prompt")],
    );
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    expect(fake.jobs[0]!.input).toEqual({ prompt: "a linked fox" });
  });

  test.each([
    [
      "a video under video_url picks the video endpoint, images wired too",
      ["image_url", "video_url"],
      "fal-ai/kling-video/o3/standard/video-to-video/edit",
    ],
    [
      "an image alone picks the image-to-video endpoint",
      ["image_url"],
      "fal-ai/kling-video/o3/standard/image-to-video",
    ],
    ["nothing wired: the model's own", [], "fal-ai/kling-video/o3/standard/text-to-video"],
  ])("video: %s", async (_name, ports, endpoint) => {
    const sources = ports.map((port) =>
      port === "video_url"
        ? node("VideoNode", port, { lastOutputUrl: "https://fal.media/v.mp4" })
        : media(port, "i.png"),
    );
    load(
      [...sources, node("VideoNode", "vid", { inputs: { prompt: "waves" } })],
      ports.map((port) => edge(port, "vid", port)),
    );
    void runGeneration("vid", videoRunRules, fake.services);
    await settle();
    expect(fake.jobs[0]!.endpoint).toBe(endpoint);
  });

  test("after a model switch only the new model's inputs are sent, and the old ports lose their edges", async () => {
    const kling = { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" };
    load(
      [
        node("VideoNode", "src", { lastOutputUrl: "https://fal.media/v.mp4" }),
        node("VideoNode", "vid", {
          model: kling,
          inputs: { prompt: "waves", duration: "10", generate_audio: true, aspect_ratio: "9:16" },
        }),
      ],
      [edge("src", "vid", "video_url")],
    );
    changeNodeModel(
      "vid",
      videoRunRules,
      formatModelString({ provider: "fal", id: "fal-ai/sora-2/text-to-video" }),
    );
    expect(store().edges).toEqual([]);
    expect(dataOf("vid").inputs).toEqual({
      prompt: "waves",
      duration: "10",
      generate_audio: true,
      aspect_ratio: "9:16",
    });
    void runGeneration("vid", videoRunRules, fake.services);
    await settle();
    // Sora has a duration, an aspect ratio and no audio switch.
    expect(fake.jobs[0]).toMatchObject({
      endpoint: "fal-ai/sora-2/text-to-video",
      input: { prompt: "waves", duration: "10", aspect_ratio: "9:16" },
    });
    expect(fake.jobs[0]!.input).not.toHaveProperty("generate_audio");
  });

  test("a model whose configuration is not known gets the prompt and the wired values only", async () => {
    load([
      node("ImageNode", "img", {
        model: { provider: "fal", id: "fal-ai/unknown-model" },
        inputs: { prompt: "a fox", duration: "10" },
      }),
    ]);
    void runGeneration("img", imageRunRules, fake.services);
    await settle();
    expect(fake.jobs[0]).toMatchObject({
      endpoint: "fal-ai/unknown-model",
      input: { prompt: "a fox" },
    });
    expect(Object.keys(fake.jobs[0]!.input)).toEqual(["prompt"]);
  });

  test("upstream values are read once, when the run starts", async () => {
    load(
      [node("TextNode", "t", { text: "first" }), imageWithPrompt()],
      [edge("t", "img", "prompt")],
    );
    const running = runGeneration("img", imageRunRules, fake.services);
    store().updateNode("t", { text: "second" });
    await settle();
    expect(fake.jobs[0]!.input).toEqual({ prompt: "first" });
    fake.jobs[0]!.finish({});
    await running;
  });
});
