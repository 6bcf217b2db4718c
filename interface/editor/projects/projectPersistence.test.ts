import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeProjectFolder, type FakeProjectFolder } from "../../testing/fakeProjectFolder";
import { persistProjects, type ProjectWrites } from "./projectPersistence";
import { useProjectStore } from "./projectStore";
import type { ProjectRecord, WorkflowNode } from "../types";

function record(
  id: string,
  lastModified: number,
  extra: Partial<ProjectRecord> = {},
): ProjectRecord {
  return {
    id,
    name: `Project ${id}`,
    createdAt: 1,
    lastModified,
    nodes: [],
    edges: [],
    viewport: { x: 0, y: 0, zoom: 1 },
    ...extra,
  };
}

const node = (id: string): WorkflowNode => ({
  id,
  type: "TextNode",
  position: { x: 0, y: 0 },
  data: { kind: "TextNode" },
});

let folder: FakeProjectFolder;
let writes: ProjectWrites;
const notices = { failed: vi.fn(), succeeded: vi.fn() };

/** The store and the folder holding the same projects, and the writes started over them. */
function start(
  projects: ProjectRecord[],
  activeProjectId: string | null = null,
  heldBack?: Map<string, string>,
) {
  for (const project of projects) folder.put(project);
  folder.files.set("active.json", JSON.stringify({ state: { activeProjectId }, version: 1 }));
  useProjectStore.setState({ projects, activeProjectId });
  writes = persistProjects({
    store: useProjectStore,
    files: folder.api,
    stored: new Map(projects.map((p) => [p.id, p])),
    storedActiveProjectId: activeProjectId,
    heldBack,
    notices,
  });
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  folder = createFakeProjectFolder();
  vi.spyOn(console, "error").mockImplementation(() => {});
  notices.failed.mockClear();
  notices.succeeded.mockClear();
});

afterEach(() => {
  writes.stop();
  vi.restoreAllMocks();
});

describe("keeping the folder in step with the store", () => {
  it("writes nothing for what the folder already holds", async () => {
    start([record("a", 1), record("b", 2)], "a");
    await flush();
    expect(folder.calls).toEqual([]);
  });

  it.each<[string, () => void, string[]]>([
    [
      "a saved workflow writes its own record only",
      () => useProjectStore.getState().upsertProject(record("b", 50, { nodes: [node("n1")] })),
      ["write b"],
    ],
    [
      "a rename writes the renamed record only",
      () => useProjectStore.getState().renameProject("c", "Plan"),
      ["write c"],
    ],
    [
      "a new project is written with its making it the open one",
      () => useProjectStore.getState().createProject("New"),
      ["write <new>", "active <new>"],
    ],
    [
      "a copy is written beside its source",
      () => useProjectStore.getState().duplicateProject("a"),
      ["write <new>", "active <new>"],
    ],
    [
      "a deleted project's file is removed, and the open project follows",
      () => useProjectStore.getState().deleteProject("a"),
      ["remove a", "active b"],
    ],
    [
      "a run's result written into a project that is not open writes that project only",
      () => useProjectStore.getState().updateProjectNode("c", "n1", { runState: "success" }),
      ["write c"],
    ],
    [
      "a change made outside the actions is written too",
      () =>
        useProjectStore.setState((state) => ({
          projects: state.projects.map((p) => (p.id === "c" ? { ...p, name: "Merged" } : p)),
        })),
      ["write c"],
    ],
  ])("%s", async (_case, change, expected) => {
    start([record("a", 30), record("b", 20), record("c", 10, { nodes: [node("n1")] })], "a");
    change();
    await writes.settled(useProjectStore.getState().projects[0]!.id);
    await flush();
    const created = useProjectStore
      .getState()
      .projects.find((p) => !["a", "b", "c"].includes(p.id));
    expect(folder.calls).toEqual(expected.map((call) => call.replace("<new>", created?.id ?? "")));
    for (const project of useProjectStore.getState().projects) {
      expect(folder.stored(project.id)).toEqual(project);
    }
    expect(folder.stored("a") === undefined).toBe(
      !useProjectStore.getState().projects.some((p) => p.id === "a"),
    );
  });

  it("writes one record at a time, and of the records waiting only the latest", async () => {
    start([record("a", 1)]);
    const release = folder.hold();
    const { upsertProject } = useProjectStore.getState();
    upsertProject(record("a", 2));
    const first = writes.settled("a");
    upsertProject(record("a", 3));
    upsertProject(record("a", 4, { name: "Last" }));
    const all = writes.settled("a");
    await flush();
    expect(folder.calls).toEqual(["write a"]);
    release();
    expect(await first).toEqual({ ok: true });
    expect(await all).toEqual({ ok: true });
    expect(folder.calls).toEqual(["write a", "write a"]);
    expect(folder.stored("a")).toMatchObject({ lastModified: 4, name: "Last" });
  });
});

describe("waiting for every write under way", () => {
  it("waits for each project's and the open project's writes, those of a change just made included", async () => {
    start([record("a", 1), record("b", 1)], "a");
    const release = folder.hold();
    useProjectStore.getState().renameProject("a", "Renamed");
    await flush();
    // Not yet handed to the folder: the change is written on the next microtask.
    useProjectStore.getState().renameProject("b", "Other");
    useProjectStore.getState().setActiveProjectId("b");
    let ended = false;
    const all = writes.allSettled().then(() => {
      ended = true;
    });
    expect(folder.calls).toEqual(["write a", "write b", "active b"]);
    await flush();
    expect(ended).toBe(false);

    release();
    await all;
    expect(folder.stored("a")?.name).toBe("Renamed");
    expect(folder.stored("b")?.name).toBe("Other");
    expect(JSON.parse(folder.files.get("active.json")!)).toEqual({
      state: { activeProjectId: "b" },
      version: 1,
    });
  });

  it("ends with the writes that fail, and at once when none is under way", async () => {
    start([record("a", 1)]);
    await expect(writes.allSettled()).resolves.toBeUndefined();
    folder.failWrites("Failed to save /x: No space left on device");
    useProjectStore.getState().renameProject("a", "Renamed");
    await writes.allSettled();
    expect(folder.calls).toEqual(["write a"]);
    expect(folder.stored("a")?.name).toBe("Project a");
  });
});

describe("a write that fails", () => {
  const full = "Failed to save /home/me/projects/a.json: No space left on device";

  it("leaves the stored file as it was, says why, and is tried again at the next change", async () => {
    start([record("a", 1, { nodes: [node("n1")] }), record("b", 1)]);
    const stored = folder.files.get(folder.fileOf("a"));
    folder.failWrites(full);

    useProjectStore.getState().upsertProject(record("a", 2, { nodes: [node("n1"), node("n2")] }));
    expect(await writes.settled("a")).toEqual({ ok: false, error: full });
    expect(folder.files.get(folder.fileOf("a"))).toBe(stored);
    expect(useProjectStore.getState().projects[0]!.nodes).toHaveLength(2);
    expect(notices.failed).toHaveBeenCalledWith("a", full);

    // Another project's change tries the failed record again.
    useProjectStore.getState().renameProject("b", "Other");
    expect(await writes.settled("a")).toEqual({ ok: false, error: full });
    expect([...folder.calls].sort()).toEqual(["write a", "write a", "write b"]);

    folder.failWrites(null);
    useProjectStore.getState().setActiveProjectId("b");
    expect(await writes.settled("a")).toEqual({ ok: true });
    expect(folder.stored("a")?.nodes).toHaveLength(2);
    expect(notices.succeeded).toHaveBeenCalledWith("a");
  });

  it("of a removal keeps the file and removes it at the next change", async () => {
    start([record("a", 1), record("b", 1)]);
    folder.failWrites("Failed to delete /x: Permission denied");
    useProjectStore.getState().deleteProject("a");
    expect(await writes.settled("a")).toMatchObject({ ok: false });
    expect(folder.stored("a")).toBeDefined();
    folder.failWrites(null);
    useProjectStore.getState().renameProject("b", "Other");
    expect(await writes.settled("a")).toEqual({ ok: true });
    expect(folder.stored("a")).toBeUndefined();
  });
});

it("never writes a project held back, whose saves say why, but removes it when it is deleted", async () => {
  const reason = "Its stored file could not be kept aside, so it is not replaced";
  start([record("a", 1), record("b", 1)], null, new Map([["a", reason]]));
  useProjectStore.getState().upsertProject(record("a", 5, { nodes: [node("n1")] }));
  expect(await writes.settled("a")).toEqual({ ok: false, error: reason });
  expect(folder.calls).toEqual([]);
  useProjectStore.getState().deleteProject("a");
  await writes.settled("b");
  await flush();
  expect(folder.calls).toEqual(["remove a"]);
});
