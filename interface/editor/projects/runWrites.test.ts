import { beforeEach, describe, expect, it } from "vitest";
import { useProjectStore } from "./projectStore";
import { projectNodeData, writeForRun, writeIntoProjectNode } from "./runWrites";
import type { ProjectRecord, WorkflowNode, WorkflowNodeData } from "../types";
import { useWorkflowStore } from "../workflowStore";

const running = { kind: "ImageNode", runState: "running", progress: 0 } as WorkflowNodeData;

const node = (id: string, data: WorkflowNodeData = running): WorkflowNode => ({
  id,
  type: "ImageNode",
  position: { x: 0, y: 0 },
  data,
});

const record = (id: string, nodes: WorkflowNode[]): ProjectRecord => ({
  id,
  name: id,
  createdAt: 1,
  lastModified: 1,
  nodes,
  edges: [],
  viewport: { x: 0, y: 0, zoom: 1 },
});

const openData = (nodeId: string) =>
  useWorkflowStore.getState().nodes.find((n) => n.id === nodeId)?.data;
const storedData = (projectId: string, nodeId: string) =>
  useProjectStore
    .getState()
    .projects.find((p) => p.id === projectId)
    ?.nodes.find((n) => n.id === nodeId)?.data;

beforeEach(() => {
  localStorage.clear();
  // "p" and its duplicate "copy" share the node id "n".
  useProjectStore.setState({
    projects: [record("p", [node("n")]), record("copy", [node("n")])],
    activeProjectId: "p",
  });
  useWorkflowStore.getState().loadWorkflow("p", "p", [node("n")], []);
});

const done = { runState: "success", progress: 1 };

describe("a write into a project's node", () => {
  it.each<[string, () => void, { open?: object; p?: object; copy?: object }]>([
    ["its project is open: the open workflow and the record", () => {}, { open: done, p: done }],
    [
      "another workflow with the same node ids is open: the record only",
      () => useWorkflowStore.getState().loadWorkflow("copy", "copy", [node("n")], []),
      { p: done },
    ],
    [
      "its project was deleted while open: nothing that outlives it",
      () => useProjectStore.getState().deleteProject("p"),
      { open: done },
    ],
    [
      "its node was deleted from the record: nothing there",
      () => useProjectStore.getState().upsertProject(record("p", [])),
      { open: done },
    ],
  ])("when %s", (_name, before, lands) => {
    before();
    writeIntoProjectNode("p", "n", done);
    const untouched = { runState: "running" };
    expect(openData("n")).toMatchObject(lands.open ?? untouched);
    expect(storedData("p", "n") ?? untouched).toMatchObject(lands.p ?? untouched);
    expect(storedData("copy", "n")).toMatchObject(untouched);
  });

  it("that changes nothing publishes nothing", () => {
    const workflow = useWorkflowStore.getState();
    const projects = useProjectStore.getState();
    writeIntoProjectNode("p", "n", { runState: "running", progress: 0 });
    expect(useWorkflowStore.getState()).toBe(workflow);
    expect(useProjectStore.getState()).toBe(projects);
  });

  it("reads the node from the open workflow, else from the record", () => {
    useWorkflowStore.getState().updateNode("n", { progress: 0.5 });
    expect(projectNodeData("p", "n")).toMatchObject({ progress: 0.5 });
    useWorkflowStore.getState().loadWorkflow("copy", "copy", [node("n")], []);
    expect(projectNodeData("p", "n")).toMatchObject({ progress: 0 });
    expect(projectNodeData("gone", "n")).toBeUndefined();
  });
});

describe("a run's write", () => {
  it.each<[string, () => void, boolean]>([
    ["lands while the run is current, its workflow left or not", () => {}, true],
    ["is refused after a Stop", () => useWorkflowStore.getState().cancelNodeRun("n"), false],
    ["is refused after a newer run", () => useWorkflowStore.getState().beginNodeRun("n"), false],
  ])("%s", (_name, then, lands) => {
    const run = useWorkflowStore.getState().beginNodeRun("n");
    then();
    useWorkflowStore.getState().loadWorkflow("copy", "copy", [node("n")], []);
    expect(writeForRun(run, { progress: 0.5 })).toBe(lands);
    expect(storedData("p", "n")).toMatchObject({ progress: lands ? 0.5 : 0 });
    expect(openData("n")).toMatchObject({ progress: 0 });
  });
});
