import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ProjectRecord, WorkflowNode } from "../types";

type Store = typeof import("./projectStore").useProjectStore;

/** A fresh store. */
async function freshStore(): Promise<Store> {
  vi.resetModules();
  return (await import("./projectStore")).useProjectStore;
}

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

function ids(store: Store): string[] {
  return store.getState().projects.map((p) => p.id);
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("project store actions", () => {
  let store: Store;
  beforeEach(async () => {
    store = await freshStore();
  });

  it("upsertProject puts a new record first whatever its time, and re-sorts on replace", () => {
    const { upsertProject } = store.getState();
    upsertProject(record("a", 300));
    upsertProject(record("b", 200));
    upsertProject(record("old", 100));
    expect(ids(store)).toEqual(["old", "b", "a"]);

    upsertProject(record("b", 400));
    expect(ids(store)).toEqual(["b", "a", "old"]);
  });

  it("upsertProject keeps the order of records with equal times", () => {
    const { upsertProject } = store.getState();
    for (const id of ["c", "b", "a"]) upsertProject(record(id, 100));
    expect(ids(store)).toEqual(["a", "b", "c"]);
    upsertProject(record("b", 100, { name: "renamed" }));
    expect(ids(store)).toEqual(["a", "b", "c"]);
    expect(store.getState().projects[1]?.name).toBe("renamed");
  });

  it.each([
    ["no name", undefined, "Untitled Workflow"],
    ["blank name", "   ", "Untitled Workflow"],
    ["name with white space", "  Storyboard \n", "Storyboard"],
  ])("createProject with %s", (_case, name, expected) => {
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_000);
    store.getState().upsertProject(record("older", 1_800_000_000_000));
    const id = store.getState().createProject(name);
    const { projects, activeProjectId } = store.getState();
    expect(activeProjectId).toBe(id);
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(projects[0]).toEqual({
      id,
      name: expected,
      createdAt: 1_700_000_000_000,
      lastModified: 1_700_000_000_000,
      nodes: [],
      edges: [],
      viewport: { x: 0, y: 0, zoom: 1 },
    });
  });

  it("deleteProject moves the active project to the first one left, or to none", () => {
    const { upsertProject, setActiveProjectId, deleteProject } = store.getState();
    for (const id of ["c", "b", "a"]) upsertProject(record(id, 100));
    setActiveProjectId("a");

    deleteProject("b");
    expect(store.getState()).toMatchObject({ activeProjectId: "a" });
    expect(ids(store)).toEqual(["a", "c"]);

    deleteProject("a");
    expect(store.getState().activeProjectId).toBe("c");

    deleteProject("c");
    expect(store.getState()).toMatchObject({ projects: [], activeProjectId: null });
  });

  it("renameProject trims, stamps and moves the project to the front", () => {
    const { upsertProject, renameProject } = store.getState();
    upsertProject(record("a", 100));
    upsertProject(record("b", 200));
    vi.spyOn(Date, "now").mockReturnValue(500);
    renameProject("a", "  Plan  ");
    expect(store.getState().projects[0]).toMatchObject({
      id: "a",
      name: "Plan",
      lastModified: 500,
    });
  });

  it.each([
    ["a blank name", "a", "   "],
    ["an unknown id", "nope", "Plan"],
  ])("renameProject with %s changes nothing", (_case, id, name) => {
    store.getState().upsertProject(record("a", 100));
    const before = store.getState().projects;
    store.getState().renameProject(id, name);
    expect(store.getState().projects).toBe(before);
  });

  it("duplicateProject makes an independent copy, first and active", () => {
    const source = record("src", 100, {
      name: "Plan",
      nodes: [imageNode],
      edges: [{ id: "e-1", source: "x", target: "ImageNode-1", data: { portType: "text" } }],
      viewport: { x: 5, y: 6, zoom: 0.5 },
    });
    store.getState().upsertProject(source);
    store.getState().upsertProject(record("newer", 900));
    vi.spyOn(Date, "now").mockReturnValue(1000);

    const id = store.getState().duplicateProject("src");
    const { projects, activeProjectId } = store.getState();
    const copy = projects[0]!;
    expect(activeProjectId).toBe(id);
    expect(copy).toEqual({
      ...source,
      id,
      name: "Plan (Copy)",
      createdAt: 1000,
      lastModified: 1000,
    });
    expect(copy.id).not.toBe("src");

    (copy.nodes[0]!.data as Record<string, unknown>).title = "changed";
    copy.viewport.zoom = 3;
    const original = projects.find((p) => p.id === "src")!;
    expect(original.nodes[0]!.data.title).toBe("Image");
    expect(original.viewport.zoom).toBe(0.5);
  });

  it("duplicateProject gives a project without a viewport the default one", () => {
    const { viewport: _v, ...bare } = record("src", 100);
    store.getState().upsertProject(bare as ProjectRecord);
    const id = store.getState().duplicateProject("src");
    expect(store.getState().projects.find((p) => p.id === id)?.viewport).toEqual({
      x: 0,
      y: 0,
      zoom: 1,
    });
  });

  it("updateProjectNode merges into that node of that project, stamps it and moves it to the front", () => {
    const other: WorkflowNode = { ...imageNode, id: "other" };
    store.getState().upsertProject(record("a", 100, { nodes: [imageNode, other] }));
    store.getState().upsertProject(record("b", 200, { nodes: [imageNode] }));
    vi.spyOn(Date, "now").mockReturnValue(500);
    store.getState().updateProjectNode("a", "ImageNode-1", { runState: "success", progress: 1 });
    const [a, b] = store.getState().projects;
    expect(a).toMatchObject({ id: "a", lastModified: 500 });
    expect(a!.nodes[0]).toEqual({
      ...imageNode,
      data: { ...imageNode.data, runState: "success", progress: 1 },
    });
    expect(a!.nodes[1]).toBe(other);
    expect(b!.nodes[0]).toBe(imageNode);
  });

  it.each([
    ["a run's progress keeps its time and place", "running", { progress: 0.5 }, 100],
    ["a run's end moves it to the front", "running", { runState: "error", errorMessage: "x" }, 500],
    ["a write into a node not running moves it too", "success", { lastSavedPath: "/a.png" }, 500],
  ] as const)("updateProjectNode: %s", (_case, runState, patch, stamped) => {
    const node = { ...imageNode, data: { ...imageNode.data, runState } };
    store.getState().upsertProject(record("a", 100, { nodes: [node] }));
    store.getState().upsertProject(record("b", 200));
    vi.spyOn(Date, "now").mockReturnValue(500);
    store.getState().updateProjectNode("a", "ImageNode-1", patch);
    const a = store.getState().projects.find((p) => p.id === "a")!;
    expect(a.nodes[0]!.data).toEqual({ ...node.data, ...patch });
    expect(a.lastModified).toBe(stamped);
    expect(ids(store)).toEqual(stamped === 500 ? ["a", "b"] : ["b", "a"]);
  });

  it.each([
    ["an unknown project", "nope", "ImageNode-1", { progress: 1 }],
    ["an unknown node", "a", "nope", { progress: 1 }],
    ["a patch that changes nothing", "a", "ImageNode-1", { title: "Image" }],
  ])("updateProjectNode with %s changes nothing", (_case, projectId, nodeId, patch) => {
    store.getState().upsertProject(record("a", 100, { nodes: [imageNode] }));
    const before = store.getState();
    store.getState().updateProjectNode(projectId, nodeId, patch);
    expect(store.getState()).toBe(before);
  });

  it("actions given an unknown id change nothing and do not throw", () => {
    store.getState().upsertProject(record("a", 100));
    store.getState().setActiveProjectId("a");
    const before = store.getState();
    expect(store.getState().duplicateProject("nope")).toBeNull();
    store.getState().deleteProject("nope");
    store.getState().renameProject("nope", "x");
    expect(store.getState()).toBe(before);
  });
});
