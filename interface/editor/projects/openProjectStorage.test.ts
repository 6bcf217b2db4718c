import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeProjectFolder, type FakeProjectFolder } from "../../testing/fakeProjectFolder";
import { openProjectStorage, PROJECTS_READ_MARK, type StorageNotices } from "./openProjectStorage";
import type { ProjectWrites } from "./projectPersistence";
import { useProjectStore } from "./projectStore";
import { useUnreadProjects, whenProjectRead } from "./unreadProjects";
import type { ProjectRecord, WorkflowNode } from "../types";

const KEY = "vellarion-projects";

function record(
  id: string,
  lastModified: number,
  extra: Partial<ProjectRecord> = {},
): ProjectRecord {
  return {
    id,
    name: `Project ${id}`,
    createdAt: lastModified,
    lastModified,
    nodes: [],
    edges: [],
    viewport: { x: 0, y: 0, zoom: 1 },
    ...extra,
  };
}

const imageNode: WorkflowNode = {
  id: "ImageNode-1",
  type: "ImageNode",
  position: { x: 10, y: 20 },
  data: { kind: "ImageNode", title: "Image", inputs: { prompt: "a cat" } },
  selected: true,
  measured: { width: 300, height: 200 },
};

let folder: FakeProjectFolder;
let writes: ProjectWrites | undefined;
let notices: { [K in keyof StorageNotices]: ReturnType<typeof vi.fn> };

/** Starts the store over the fake folder and local storage; resolves once its first writes have ended. */
async function open(): Promise<ProjectWrites> {
  writes?.stop();
  useProjectStore.setState({ projects: [], activeProjectId: null });
  const opened = openProjectStorage({
    store: useProjectStore,
    files: folder.api,
    storage: localStorage,
    notices: notices as unknown as StorageNotices,
  });
  await opened.loaded;
  writes = await opened.writes;
  for (const project of useProjectStore.getState().projects) await writes.settled(project.id);
  await new Promise((resolve) => setTimeout(resolve, 0));
  return writes;
}

const ids = () => useProjectStore.getState().projects.map((p) => p.id);
const legacy = (state: unknown, version: unknown = 1) =>
  localStorage.setItem(KEY, JSON.stringify({ state, version }));
const copies = () =>
  Object.keys(localStorage)
    .filter((k) => k.startsWith(`${KEY}:unreadable-`))
    .map((k) => [k, localStorage.getItem(k)]);

beforeEach(() => {
  localStorage.clear();
  folder = createFakeProjectFolder();
  notices = {
    failed: vi.fn(),
    succeeded: vi.fn(),
    keptAside: vi.fn(),
    notRead: vi.fn(),
    newerVersion: vi.fn(),
  };
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  writes?.stop();
  writes = undefined;
  vi.restoreAllMocks();
});

describe("the projects folder", () => {
  it("fills the store newest first, with the open project, and writes nothing back", async () => {
    folder.put(record("old", 100));
    folder.put(record("new", 300, { nodes: [imageNode] }));
    folder.put(record("mid", 200));
    folder.files.set(
      "active.json",
      JSON.stringify({ state: { activeProjectId: "mid" }, version: 1 }),
    );
    await open();
    expect(ids()).toEqual(["new", "mid", "old"]);
    expect(useProjectStore.getState().projects[0]).toEqual(
      record("new", 300, { nodes: [imageNode] }),
    );
    expect(useProjectStore.getState().activeProjectId).toBe("mid");
    // Listed, then the open project read, then the others newest first.
    expect(folder.calls).toEqual([
      "list",
      `read ${folder.fileOf("mid")}`,
      `read ${folder.fileOf("new")} ${folder.fileOf("old")}`,
    ]);
    expect(notices.keptAside).not.toHaveBeenCalled();
  });

  it("reads back what it wrote", async () => {
    await open();
    useProjectStore.getState().upsertProject(record("a", 100, { nodes: [imageNode] }));
    const id = useProjectStore.getState().createProject("New");
    await writes!.settled(id);
    const written = useProjectStore.getState();
    await open();
    expect(useProjectStore.getState().projects).toEqual(written.projects);
    expect(useProjectStore.getState().activeProjectId).toBe(id);
  });

  it("sets aside what it cannot use, says where once, and keeps the rest", async () => {
    const good = record("good", 400, { nodes: [imageNode] });
    folder.put(good);
    folder.files.set("broken.json", "{not json");
    folder.files.set(
      folder.fileOf("noname"),
      JSON.stringify({ state: { id: "noname" }, version: 1 }),
    );
    const damaged = record("damaged", 300, {
      nodes: [imageNode, { id: "broken" } as unknown as WorkflowNode],
      edges: [{ id: "e" } as never],
    });
    folder.put(damaged);
    const damagedText = folder.files.get(folder.fileOf("damaged"));

    await open();
    expect(ids()).toEqual(["good", "damaged"]);
    expect(useProjectStore.getState().projects[1]).toMatchObject({ nodes: [imageNode], edges: [] });
    const kept = notices.keptAside.mock.calls;
    expect(kept).toHaveLength(1);
    expect([...kept[0]![0]].sort()).toEqual(
      ["broken.json", folder.fileOf("noname"), folder.fileOf("damaged")]
        .map((file) => `/home/me/.local/share/app.vellarion.desktop/projects/${file}.unreadable-1`)
        .sort(),
    );
    // The damaged original is kept; the repaired record takes its place.
    expect(folder.files.get(`${folder.fileOf("damaged")}.unreadable-1`)).toBe(damagedText);
    expect(folder.stored("damaged")).toMatchObject({ nodes: [imageNode], edges: [] });
    expect(folder.stored("good")).toEqual(good);

    notices.keptAside.mockClear();
    await open();
    expect(notices.keptAside).not.toHaveBeenCalled();
    expect(ids()).toEqual(["good", "damaged"]);
  });

  it("writes nothing over a damaged file it cannot set aside", async () => {
    folder.put(record("damaged", 300, { nodes: [{ id: "broken" } as unknown as WorkflowNode] }));
    const text = folder.files.get(folder.fileOf("damaged"));
    folder.failSetAside(folder.fileOf("damaged"));
    const started = await open();
    expect(ids()).toEqual(["damaged"]);
    expect(notices.keptAside.mock.calls[0]![0]).toEqual([
      `/home/me/.local/share/app.vellarion.desktop/projects/${folder.fileOf("damaged")} (left as it was)`,
    ]);
    useProjectStore.getState().renameProject("damaged", "Edited");
    expect(await started.settled("damaged")).toMatchObject({ ok: false });
    expect(folder.files.get(folder.fileOf("damaged"))).toBe(text);
  });

  it("rewrites a file of an older version as the current one", async () => {
    vi.spyOn(Date, "now").mockReturnValue(9999);
    const { createdAt: _c, ...old } = record("a", 500);
    folder.files.set(folder.fileOf("a"), JSON.stringify({ state: old, version: 0 }));
    await open();
    expect(useProjectStore.getState().projects[0]).toEqual(record("a", 500));
    expect(JSON.parse(folder.files.get(folder.fileOf("a"))!)).toEqual({
      state: { ...old, createdAt: 500 },
      version: 1,
    });
    expect(notices.keptAside).not.toHaveBeenCalled();
  });

  it("keeps the newer of two files of one project", async () => {
    folder.files.set(
      "copy-a.json",
      JSON.stringify({ state: record("a", 900, { name: "Newer" }), version: 1 }),
    );
    folder.put(record("a", 100));
    await open();
    expect(useProjectStore.getState().projects).toEqual([record("a", 900, { name: "Newer" })]);
  });

  it("removes, with a deleted project, every file that holds it", async () => {
    folder.files.set(
      "copy-a.json",
      JSON.stringify({ state: record("a", 900, { name: "Newer" }), version: 1 }),
    );
    folder.put(record("a", 100));
    // A record under a name that is not its own, and one that holds another project.
    folder.files.set("elsewhere.json", JSON.stringify({ state: record("b", 50), version: 1 }));
    folder.put(record("c", 10));
    await open();
    expect(ids()).toEqual(["a", "b", "c"]);
    useProjectStore.getState().deleteProject("a");
    useProjectStore.getState().deleteProject("b");
    expect(await writes!.settled("a")).toEqual({ ok: true });
    expect(await writes!.settled("b")).toEqual({ ok: true });
    expect([...folder.files.keys()].sort()).toEqual([folder.fileOf("c"), "active.json"].sort());
    await open();
    expect(ids()).toEqual(["c"]);
  });

  it("leaves a file of a newer version as it is, lists nothing of it, and says so once", async () => {
    const good = record("good", 400);
    folder.put(good);
    const newer = JSON.stringify({ state: record("newer", 500), version: 2 });
    folder.files.set(folder.fileOf("newer"), newer);
    // The newer version's record of a project counts over an older copy of it.
    folder.files.set(
      "older-copy.json",
      JSON.stringify({ state: record("newer", 100), version: 1 }),
    );
    legacy({ projects: [record("newer", 50)], activeProjectId: null });

    await open();
    expect(ids()).toEqual(["good"]);
    expect(folder.files.get(folder.fileOf("newer"))).toBe(newer);
    expect(folder.calls.filter((call) => !call.startsWith("active"))).toEqual(["load"]);
    expect(notices.keptAside).not.toHaveBeenCalled();
    expect(notices.newerVersion).toHaveBeenCalledTimes(1);
    expect(notices.newerVersion).toHaveBeenCalledWith([
      `/home/me/.local/share/app.vellarion.desktop/projects/${folder.fileOf("newer")}`,
    ]);

    notices.newerVersion.mockClear();
    await open();
    expect(notices.newerVersion).not.toHaveBeenCalled();
    expect(ids()).toEqual(["good"]);
    expect(folder.files.get(folder.fileOf("newer"))).toBe(newer);

    // Another file of a newer version is said in its turn; the one said already is not.
    folder.files.set(
      folder.fileOf("newest"),
      JSON.stringify({ state: record("newest", 1), version: 3 }),
    );
    await open();
    expect(notices.newerVersion).toHaveBeenCalledTimes(1);
    expect(notices.newerVersion).toHaveBeenCalledWith([
      `/home/me/.local/share/app.vellarion.desktop/projects/${folder.fileOf("newest")}`,
    ]);
  });

  it("writes nothing when the folder cannot be read, and says so", async () => {
    legacy({ projects: [record("a", 1)], activeProjectId: "a" });
    folder.failLoad("Failed to read the projects folder /x: Permission denied");
    const started = await open();
    expect(ids()).toEqual(["a"]);
    expect(notices.notRead).toHaveBeenCalledWith(
      "Failed to read the projects folder /x: Permission denied",
    );
    useProjectStore.getState().createProject("Memory only");
    expect(await started.settled(useProjectStore.getState().projects[0]!.id)).toMatchObject({
      ok: false,
    });
    expect(folder.calls).toEqual(["load"]);
    expect(localStorage.getItem(KEY)).not.toBeNull();
  });
});

describe("the first page before every record is read", () => {
  const summaries = () => useUnreadProjects.getState().summaries;

  function start() {
    writes?.stop();
    useProjectStore.setState({ projects: [], activeProjectId: null });
    const onRead = vi.fn();
    const opened = openProjectStorage({
      store: useProjectStore,
      files: folder.api,
      storage: localStorage,
      notices: notices as unknown as StorageNotices,
      onRead,
    });
    void opened.writes.then((started) => (writes = started));
    return { ...opened, onRead };
  }

  it("lists every project from its file, with the open one's record, and reads the others behind it", async () => {
    folder.put(record("old", 100, { nodes: [imageNode] }));
    folder.put(record("new", 300));
    folder.put(record("open", 200, { nodes: [imageNode, { ...imageNode, id: "ImageNode-2" }] }));
    folder.files.set(
      "active.json",
      JSON.stringify({ state: { activeProjectId: "open" }, version: 1 }),
    );
    performance.clearMarks(PROJECTS_READ_MARK);
    let release = folder.holdReads();
    const opened = start();
    await vi.waitFor(() => expect(folder.calls).toContain(`read ${folder.fileOf("open")}`));
    expect(summaries().map((s) => s.id)).toEqual(["new", "open", "old"]);
    release();
    await opened.listed;
    release = folder.holdReads();

    // The open project is in the store; the others are listed with what their cards show.
    expect(ids()).toEqual(["open"]);
    expect(opened.onRead).toHaveBeenCalledWith(useProjectStore.getState().projects);
    expect(summaries()).toEqual([
      { id: "new", name: "Project new", createdAt: 300, lastModified: 300, nodeCount: 0 },
      { id: "old", name: "Project old", createdAt: 100, lastModified: 100, nodeCount: 1 },
    ]);
    expect(performance.getEntriesByName(PROJECTS_READ_MARK)).toHaveLength(0);

    // A change meanwhile is written; nothing else is.
    useProjectStore.getState().renameProject("open", "Renamed");
    await (await opened.writes).settled("open");
    release();
    await opened.loaded;
    expect(ids()).toEqual(["open", "new", "old"]);
    expect(summaries()).toEqual([]);
    expect(useProjectStore.getState().projects[2]).toEqual(
      record("old", 100, { nodes: [imageNode] }),
    );
    expect(opened.onRead).toHaveBeenLastCalledWith([
      record("new", 300),
      record("old", 100, { nodes: [imageNode] }),
    ]);
    expect(folder.calls.filter((call) => !call.startsWith("read"))).toEqual(["list", "write open"]);
    // What the files hold is whole: nothing wrote a summary anywhere.
    expect(folder.stored("old")).toEqual(record("old", 100, { nodes: [imageNode] }));
    expect(folder.stored("new")).toEqual(record("new", 300));
    expect(performance.getEntriesByName(PROJECTS_READ_MARK)).toHaveLength(1);
    performance.clearMarks(PROJECTS_READ_MARK);
  });

  it("reads a project asked for before the others", async () => {
    // 100 kB each: twenty to a read.
    const text = "x".repeat(100_000);
    for (let i = 0; i < 60; i++) {
      folder.put(
        record(`p${i}`, i, { nodes: [{ ...imageNode, data: { ...imageNode.data, text } }] }),
      );
    }
    const release = folder.holdReads();
    const opened = start();
    await opened.listed;
    expect(summaries()).toHaveLength(60);
    const asked = whenProjectRead("p3");
    release();
    await asked;
    expect(ids()).toContain("p3");
    const reads = () => folder.calls.filter((call) => call.startsWith("read"));
    // The two reads under way (the newest forty), then the one asked for, then the rest.
    expect(reads()[2]).toBe(`read ${folder.fileOf("p3")}`);
    await opened.loaded;
    expect(reads().filter((call) => call.includes(folder.fileOf("p3")))).toHaveLength(1);
    expect(reads()).toHaveLength(4);
    expect(ids()).toEqual(Array.from({ length: 60 }, (_, i) => `p${59 - i}`));
    expect(folder.calls.filter((call) => !/^(read|active)/.test(call))).toEqual(["list"]);
  });

  it("drops from the list the projects whose records cannot be read, and leaves their files", async () => {
    folder.put(record("a", 1));
    folder.failReads(2);
    const opened = start();
    await opened.loaded;
    expect(ids()).toEqual([]);
    expect(summaries()).toEqual([]);
    expect(folder.stored("a")).toEqual(record("a", 1));
  });

  it("takes a record changed since it was listed as it is now, and drops one that is gone", async () => {
    folder.put(record("a", 1));
    folder.put(record("b", 2));
    const release = folder.holdReads();
    const opened = start();
    await opened.listed;
    folder.put(record("a", 1, { name: "Renamed by a tool" }));
    folder.files.delete(folder.fileOf("b"));
    release();
    await opened.loaded;
    expect(useProjectStore.getState().projects).toEqual([
      record("a", 1, { name: "Renamed by a tool" }),
    ]);
    expect(folder.calls.filter((call) => !/^(read|active)/.test(call))).toEqual(["list"]);
  });
});

describe("projects an older install left in local storage", () => {
  it("move into the folder: of a project in both, the newer by its time stays", async () => {
    folder.put(record("both-folder-newer", 300, { name: "folder's" }));
    folder.put(record("both-legacy-newer", 100, { name: "folder's" }));
    folder.put(record("both-same-time", 200, { name: "folder's" }));
    folder.put(record("folder-only", 50));
    legacy({
      projects: [
        record("both-folder-newer", 200, { name: "legacy's" }),
        record("both-legacy-newer", 400, { name: "legacy's", nodes: [imageNode] }),
        record("both-same-time", 200, { name: "legacy's" }),
        record("legacy-only", 10),
      ],
      activeProjectId: "legacy-only",
    });
    await open();

    const expected = [
      record("both-legacy-newer", 400, { name: "legacy's", nodes: [imageNode] }),
      record("both-folder-newer", 300, { name: "folder's" }),
      record("both-same-time", 200, { name: "folder's" }),
      record("folder-only", 50),
      record("legacy-only", 10),
    ];
    expect(useProjectStore.getState().projects).toEqual(expected);
    expect(useProjectStore.getState().activeProjectId).toBe("legacy-only");
    for (const project of expected) expect(folder.stored(project.id)).toEqual(project);
    expect([...folder.calls].sort()).toEqual([
      "active legacy-only",
      "load",
      "write both-legacy-newer",
      "write legacy-only",
    ]);
    expect(localStorage.getItem(KEY)).toBeNull();
    expect(copies()).toEqual([]);
  });

  it("stay under their key until the folder holds them", async () => {
    legacy({ projects: [record("a", 1)], activeProjectId: null });
    folder.failWrites("Failed to save /x: No space left on device");
    await open();
    expect(localStorage.getItem(KEY)).not.toBeNull();
    folder.failWrites(null);
    await open();
    expect(folder.stored("a")).toEqual(record("a", 1));
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it("are taken out of their key as they are written, so a deleted one never comes back", async () => {
    folder.put(record("in-both", 300, { name: "folder's" }));
    legacy({
      projects: [record("a", 100), record("b", 200), record("in-both", 250), record("d", 20)],
      activeProjectId: "a",
    });
    folder.failWrites("Failed to save /x: No space left on device", ["b", "d"]);
    await open();
    expect(ids()).toEqual(["in-both", "b", "a", "d"]);
    expect(folder.stored("a")).toEqual(record("a", 100));
    // What the folder holds has left the key; what it could not take stays.
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual({
      state: { projects: [record("b", 200), record("d", 20)], activeProjectId: null },
      version: 1,
    });

    useProjectStore.getState().deleteProject("a");
    useProjectStore.getState().deleteProject("in-both");
    // Deleted before the folder could take it: it leaves the key as well.
    useProjectStore.getState().deleteProject("d");
    useProjectStore.getState().setActiveProjectId("b");
    await writes!.settled("a");
    await writes!.settled("in-both");
    await new Promise((resolve) => setTimeout(resolve, 0));
    folder.failWrites(null);
    await open();
    expect(ids()).toEqual(["b"]);
    expect(useProjectStore.getState().activeProjectId).toBe("b");
    expect(folder.stored("b")).toEqual(record("b", 200));
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it("of version 0 take their creation time from their modification time", async () => {
    vi.spyOn(Date, "now").mockReturnValue(9999);
    const { createdAt: _a, ...a } = record("a", 500);
    legacy({ projects: [a, record("b", 400, { createdAt: 50 })], activeProjectId: "b" }, 0);
    await open();
    expect(
      useProjectStore.getState().projects.map((p) => [p.id, p.createdAt, p.lastModified]),
    ).toEqual([
      ["a", 500, 500],
      ["b", 50, 400],
    ]);
    expect(folder.stored("a")?.createdAt).toBe(500);
    expect(useProjectStore.getState().activeProjectId).toBe("b");
  });

  it("leave the open project to the folder when they name none", async () => {
    folder.files.set(
      "active.json",
      JSON.stringify({ state: { activeProjectId: "f" }, version: 1 }),
    );
    folder.put(record("f", 5));
    legacy({ projects: [record("a", 1)] });
    await open();
    expect(useProjectStore.getState().activeProjectId).toBe("f");
  });

  it.each([
    ["text that is not JSON", "{not json"],
    ["JSON without a state", '{"version":1}'],
    ["a list of projects that is no list", '{"state":{"projects":{"a":1}},"version":1}'],
    ["a newer version", '{"state":{"projects":[],"activeProjectId":null},"version":2}'],
    ["a version that is no number", '{"state":{"projects":[]},"version":"1"}'],
  ])("are copied aside when they are %s, and the key goes", async (_case, text) => {
    localStorage.setItem(KEY, text);
    vi.spyOn(Date, "now").mockReturnValue(1234);
    await open();
    expect(ids()).toEqual([]);
    expect(copies()).toEqual([[`${KEY}:unreadable-1234`, text]]);
    expect(localStorage.getItem(KEY)).toBeNull();
    expect(notices.keptAside).toHaveBeenCalledWith([
      `in the app's local storage under "${KEY}:unreadable-1234"`,
    ]);
  });

  it("keep only their usable projects, with a copy of the original", async () => {
    const good = record("good", 200, { nodes: [imageNode] });
    const text = JSON.stringify({
      state: {
        projects: [
          good,
          "not a project",
          { id: 7, name: "bad id", nodes: [], edges: [], lastModified: 1 },
          { ...record("noview", 50), viewport: null },
        ],
        activeProjectId: 12,
        upsertProject: "not an action",
      },
      version: 1,
    });
    localStorage.setItem(KEY, text);
    await open();
    expect(useProjectStore.getState().projects).toEqual([good, record("noview", 50)]);
    expect(useProjectStore.getState().activeProjectId).toBeNull();
    expect(typeof useProjectStore.getState().upsertProject).toBe("function");
    expect(copies().map(([, v]) => v)).toEqual([text]);
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it("stay where they are when they can be neither used nor copied aside", async () => {
    localStorage.setItem(KEY, "{broken");
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    await open();
    setItem.mockRestore();
    expect(localStorage.getItem(KEY)).toBe("{broken");
    expect(notices.keptAside).toHaveBeenCalledWith([
      `in the app's local storage under "vellarion-projects" (left as it was)`,
    ]);
  });

  it("stay where they are when local storage cannot be read", async () => {
    legacy({ projects: [record("a", 1)] });
    const getItem = vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    await open();
    getItem.mockRestore();
    expect(ids()).toEqual([]);
    expect(localStorage.getItem(KEY)).not.toBeNull();
  });
});
