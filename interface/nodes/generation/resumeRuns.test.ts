import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

// No credential store: the tests set the key themselves.
vi.mock("../../app/invoke", () => ({ invoke: async () => null }));

import { useSettingsStore } from "../../app/settingsStore";
import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import { openWorkflow } from "../../editor/canvas/openWorkflow";
import { openProjectStorage, type StorageNotices } from "../../editor/projects/openProjectStorage";
import type { ProjectWrites } from "../../editor/projects/projectPersistence";
import { useProjectStore } from "../../editor/projects/projectStore";
import { stopNodeRun } from "../../editor/projects/runWrites";
import type {
  FalJobRecord,
  GenerationNodeKind,
  ProjectRecord,
  WorkflowNode,
  WorkflowNodeKind,
} from "../../editor/types";
import { CANCELLED_BY_USER, runControllersOf, useWorkflowStore } from "../../editor/workflowStore";
import { deferred } from "../../testing/fakeBridge";
import { createFakeProjectFolder, type FakeProjectFolder } from "../../testing/fakeProjectFolder";
import { createFakeRunServices, settle } from "../../testing/fakeRunServices";
import { FAL_KEY_NOT_CONFIGURED, jobGoneMessage, RUN_NOT_PICKED_UP } from "../fal/falTexts";
import { runRulesByKind } from "../runRulesByKind";
import { NOT_ACCEPTED_MESSAGE, resumeStoredRuns } from "./resumeRuns";
import { runGeneration } from "./runGeneration";

const SAVED = "/home/u/Documents/Vellarion/Outputs/2025-01-01/o";

function node(kind: WorkflowNodeKind, id: string, data: Record<string, unknown> = {}) {
  const made = createCanvasNode(kind, { x: 0, y: 0 }, 1, []);
  return { ...made, id, data: { ...made.data, ...data } } as WorkflowNode;
}

const record = (id: string, nodes: WorkflowNode[]): ProjectRecord => ({
  id,
  name: id,
  createdAt: 1,
  lastModified: 1,
  nodes,
  edges: [],
  viewport: { x: 0, y: 0, zoom: 1 },
});

const job = (extra: Partial<FalJobRecord> = {}): FalJobRecord => ({
  projectId: "p",
  nodeId: "n",
  endpoint: "fal-ai/nano-banana-pro",
  requestId: "req-7",
  prompt: "a fox",
  submittedAt: 1000,
  ...extra,
});

let folder: FakeProjectFolder;
let writes: ProjectWrites | undefined;
const notices = {
  failed: vi.fn(),
  succeeded: vi.fn(),
  keptAside: vi.fn(),
  notRead: vi.fn(),
} as unknown as StorageNotices;

/**
 * A page starts: its stores are new (the runs of the page before, gone, are
 * registered nowhere), and the stored projects are read from the folder.
 */
async function startPage(): Promise<void> {
  writes?.stop();
  useWorkflowStore.setState({
    id: crypto.randomUUID(),
    nodes: [],
    edges: [],
    abortControllers: {},
    parkedAbortControllers: {},
  });
  useProjectStore.setState({ projects: [], activeProjectId: null });
  const opened = openProjectStorage({
    store: useProjectStore,
    files: folder.api,
    storage: localStorage,
    notices,
  });
  await opened.loaded;
  writes = await opened.writes;
}

/** The node's data as the projects folder holds them now, once the writes asked for have ended. */
async function inFolder(projectId: string, nodeId: string) {
  await settle();
  await writes!.settled(projectId);
  const file = folder.files.get(`project-${projectId}.json`);
  const project = JSON.parse(file ?? "null") as { state: ProjectRecord } | null;
  return project?.state.nodes.find((n) => n.id === nodeId)?.data as
    Record<string, unknown> | undefined;
}

function plant(...projects: ProjectRecord[]) {
  for (const project of projects) {
    folder.files.set(`project-${project.id}.json`, JSON.stringify({ state: project, version: 1 }));
  }
}

const openData = (id: string) =>
  useWorkflowStore.getState().nodes.find((n) => n.id === id)?.data as Record<string, unknown>;

const keysRead = Promise.resolve();
const resume = (run: ReturnType<typeof createFakeRunServices>, keysLoaded = keysRead) =>
  resumeStoredRuns({ rulesByKind: runRulesByKind, run: run.services, keysLoaded });

beforeEach(() => {
  localStorage.clear();
  folder = createFakeProjectFolder();
  useSettingsStore.setState({
    falApiKey: "fal-key",
    keyReadErrors: { falApiKey: null, replicateApiKey: null },
  });
});

afterEach(() => {
  writes?.stop();
  writes = undefined;
});

describe("a run whose page is gone is picked up by the next one", () => {
  // Each kind: the result its job gives, the progress of an "IN_PROGRESS"
  // update, what the result shows, and what is saved.
  const kinds: [GenerationNodeKind, unknown, number, Record<string, unknown>, string, string][] = [
    [
      "ImageNode",
      { images: [{ url: "https://fal.media/o.png" }] },
      0.5,
      { lastOutputUrl: SAVED, lastSavedPath: SAVED },
      "https://fal.media/o.png",
      "image",
    ],
    [
      "VideoNode",
      { video: { url: "https://fal.media/o.mp4" } },
      0.5,
      { lastOutputUrl: SAVED, lastSavedPath: SAVED },
      "https://fal.media/o.mp4",
      "video",
    ],
    [
      "TextNode",
      { output: ["a story", "in two lines"] },
      0.6,
      { text: "a story\nin two lines", lastSavedPath: SAVED },
      "a story\nin two lines",
      "text",
    ],
    [
      "AudioNode",
      { audio: { url: "https://fal.media/o.mp3" } },
      0.5,
      { lastOutputUrl: SAVED, lastSavedPath: SAVED },
      "https://fal.media/o.mp3",
      "audio",
    ],
  ];

  test.each(kinds)(
    "%s: its job is in the folder once the queue took it; the next page follows it, writes its end into its node and saves it",
    async (kind, result, halfWay, shown, output, mediaType) => {
      plant(record("p", [node(kind, "n", { inputs: { prompt: "  a fox  " } })]));
      await startPage();
      openWorkflow(record("p", []));
      const first = createFakeRunServices();
      void runGeneration("n", runRulesByKind[kind], first.services);
      await settle();
      const [submitted] = first.jobs;
      // Nothing saved the canvas: the run's own write took the job to the folder.
      expect(await inFolder("p", "n")).toMatchObject({
        runState: "running",
        falJob: {
          projectId: "p",
          nodeId: "n",
          endpoint: submitted!.endpoint,
          requestId: submitted!.requestId,
          prompt: "a fox",
          submittedAt: expect.any(Number),
        },
      });

      // The page dies; the next one reads the folder and picks the run up.
      await startPage();
      const next = createFakeRunServices();
      expect(resume(next)).toHaveLength(1);
      await settle();
      expect(next.jobs).toEqual([]);
      const [followed] = next.followed;
      expect(followed).toMatchObject({
        endpoint: submitted!.endpoint,
        requestId: submitted!.requestId,
      });
      expect(followed!.options).toMatchObject({ logs: true, submittedAt: expect.any(Number) });

      // Opened meanwhile, the node is running, and its Stop would stop this run.
      openWorkflow(record("p", []));
      expect(openData("n")).toMatchObject({ runState: "running" });
      expect(useWorkflowStore.getState().abortControllers.n!.signal).toBe(followed!.options.signal);

      followed!.update({ status: "IN_PROGRESS" });
      expect(openData("n")).toMatchObject({ runState: "running", progress: halfWay });
      followed!.finish(result);
      await settle();
      expect(next.saves.map((s) => s.args)).toEqual([
        ["n", output, mediaType, { prompt: "a fox", modelId: expect.any(String) }],
      ]);
      next.saves[0]!.settle({ generationId: "g", filePath: SAVED });
      const ended = { runState: "success", progress: 1, falJob: null, ...shown };
      expect(await inFolder("p", "n")).toMatchObject(ended);
      expect(openData("n")).toMatchObject(ended);
      expect(useWorkflowStore.getState().abortControllers).toEqual({});
    },
  );

  test("in every project, not only the one open: each run lands in its own node of its own project", async () => {
    const shared = (prompt: string, requestId: string, projectId: string) =>
      node("ImageNode", "n", {
        runState: "running",
        progress: 0.5,
        inputs: { prompt },
        falJob: job({ projectId, requestId, prompt }),
      });
    plant(
      record("p", [shared("a fox", "req-1", "p")]),
      record("q", [shared("an owl", "req-2", "q")]),
      record("open", [node("ImageNode", "n", { inputs: { prompt: "other" } })]),
    );
    await startPage();
    openWorkflow(record("open", []));
    const next = createFakeRunServices();
    resume(next);
    await settle();
    expect(next.followed.map((f) => f.requestId).sort()).toEqual(["req-1", "req-2"]);
    expect(Object.keys(runControllersOf(useWorkflowStore.getState(), "p"))).toEqual(["n"]);
    expect(Object.keys(runControllersOf(useWorkflowStore.getState(), "q"))).toEqual(["n"]);

    for (const followed of next.followed) {
      followed.finish({ images: [{ url: `https://fal.media/${followed.requestId}.png` }] });
    }
    await settle();
    expect(await inFolder("p", "n")).toMatchObject({
      runState: "success",
      lastOutputUrl: "https://fal.media/req-1.png",
    });
    expect(await inFolder("q", "n")).toMatchObject({
      runState: "success",
      lastOutputUrl: "https://fal.media/req-2.png",
    });
    expect(openData("n")).toMatchObject({ runState: "idle", inputs: { prompt: "other" } });
    expect(next.saves.map((s) => (s.args[3] as { prompt: string }).prompt).sort()).toEqual([
      "a fox",
      "an owl",
    ]);
  });

  test("the Fal key is waited for; the job is asked for only once it has been read", async () => {
    plant(record("p", [node("ImageNode", "n", { runState: "running", falJob: job() })]));
    await startPage();
    useSettingsStore.setState({ falApiKey: null });
    const keys = deferred<void>();
    const next = createFakeRunServices();
    resume(next, keys.promise);
    await settle();
    expect(next.followed).toEqual([]);
    useSettingsStore.setState({ falApiKey: "fal-key" });
    keys.resolve();
    await settle();
    expect(next.followed.map((f) => f.requestId)).toEqual(["req-7"]);
  });
});

describe("a run that cannot be picked up ends in error, saying why", () => {
  test.each<
    [
      string,
      Record<string, unknown>,
      (next: ReturnType<typeof createFakeRunServices>) => void,
      string,
    ]
  >([
    [
      "its job was not accepted yet (its upload had not finished): nothing to follow",
      { runState: "running", progress: 0 },
      () => {},
      NOT_ACCEPTED_MESSAGE,
    ],
    [
      "its job record is damaged",
      { runState: "running", falJob: { requestId: "req-7" } },
      () => {},
      NOT_ACCEPTED_MESSAGE,
    ],
    [
      "the queue no longer has its job (404: it expired)",
      { runState: "running", falJob: job() },
      (next) => next.followed[0]!.fail(new Error(jobGoneMessage("req-7"))),
      jobGoneMessage("req-7"),
    ],
    [
      "its job failed at Fal",
      { runState: "running", falJob: job() },
      (next) => next.followed[0]!.fail(new Error("prompt: too long")),
      "prompt: too long",
    ],
  ])("%s", async (_name, data, then, message) => {
    plant(record("p", [node("ImageNode", "n", data)]));
    await startPage();
    const next = createFakeRunServices();
    resume(next);
    await settle();
    then(next);
    expect(await inFolder("p", "n")).toMatchObject({
      runState: "error",
      errorMessage: message,
    });
    expect(runControllersOf(useWorkflowStore.getState(), "p")).toEqual({});
    openWorkflow(record("p", []));
    expect(openData("n")).toMatchObject({ runState: "error", errorMessage: message });
  });

  test("no Fal key once the keys have been read: no request, and the node says so", async () => {
    plant(record("p", [node("ImageNode", "n", { runState: "running", falJob: job() })]));
    await startPage();
    useSettingsStore.setState({ falApiKey: null });
    const next = createFakeRunServices();
    resume(next);
    expect(await inFolder("p", "n")).toMatchObject({
      runState: "error",
      errorMessage: `${RUN_NOT_PICKED_UP}: ${FAL_KEY_NOT_CONFIGURED}`,
      falJob: null,
    });
    expect(next.followed).toEqual([]);
  });

  test("a copy of another node's run (a duplicated project or node) goes back to idle, its copied job dropped", async () => {
    plant(
      record("copy", [
        node("ImageNode", "n", { runState: "running", progress: 0.5, falJob: job() }),
        node("ImageNode", "n2", { runState: "running", falJob: job({ projectId: "copy" }) }),
      ]),
    );
    await startPage();
    const next = createFakeRunServices();
    resume(next);
    expect(next.followed).toEqual([]);
    for (const id of ["n", "n2"]) {
      expect(await inFolder("copy", id)).toMatchObject({
        runState: "idle",
        progress: 0,
        errorMessage: null,
        falJob: null,
      });
    }
  });
});

describe("between runs of one node, a picked-up run is like any other", () => {
  beforeEach(async () => {
    plant(record("p", [node("ImageNode", "n", { runState: "running", falJob: job() })]));
    await startPage();
  });

  test("its Stop stops it: idle with 'Cancelled by user' in the record at once, its late result dropped; a new run then stays current", async () => {
    const next = createFakeRunServices({ ignoreAbort: true });
    resume(next);
    await settle();
    openWorkflow(record("p", []));
    stopNodeRun("n");
    expect(next.followed[0]!.options.signal!.aborted).toBe(true);
    const stopped = {
      runState: "idle",
      progress: 0,
      errorMessage: CANCELLED_BY_USER,
      falJob: null,
    };
    expect(await inFolder("p", "n")).toMatchObject(stopped);

    useWorkflowStore.getState().updateNode("n", { inputs: { prompt: "again" } });
    void runGeneration("n", runRulesByKind.ImageNode, next.services);
    await settle();
    next.followed[0]!.finish({ images: [{ url: "https://fal.media/late.png" }] });
    await settle();
    expect(openData("n")).toMatchObject({
      runState: "running",
      falJob: { requestId: next.jobs[0]!.requestId },
    });
    next.jobs[0]!.finish({ images: [{ url: "https://fal.media/new.png" }] });
    await settle();
    expect(openData("n")).toMatchObject({
      runState: "success",
      lastOutputUrl: "https://fal.media/new.png",
    });
    expect(next.saves.map((s) => s.args[1])).toEqual(["https://fal.media/new.png"]);
  });

  test("a node deleted meanwhile is not brought back; its output is still saved", async () => {
    const next = createFakeRunServices();
    resume(next);
    await settle();
    openWorkflow(record("p", []));
    useWorkflowStore.getState().setNodes([]);
    const project = useProjectStore.getState().projects[0]!;
    useProjectStore.getState().upsertProject({ ...project, nodes: [], lastModified: 2 });
    next.followed[0]!.finish({ images: [{ url: "https://fal.media/o.png" }] });
    await settle();
    expect(next.saves).toHaveLength(1);
    expect(useWorkflowStore.getState().nodes).toEqual([]);
    expect(await inFolder("p", "n")).toBeUndefined();
  });

  test("a run still going in this page is left alone: picked up once only", async () => {
    const next = createFakeRunServices();
    resume(next);
    resume(next);
    await settle();
    expect(next.followed).toHaveLength(1);
    expect(next.followed[0]!.options.signal!.aborted).toBe(false);
  });
});
