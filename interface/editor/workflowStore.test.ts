import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { runControllersOf, useWorkflowStore, type NodeRun } from "./workflowStore";
import type { WorkflowEdge, WorkflowNode, WorkflowNodeData } from "./types";

const initial = useWorkflowStore.getState();

function node(id: string, data: Record<string, unknown> = { kind: "ImageNode" }): WorkflowNode {
  return {
    id,
    type: data.kind as string,
    position: { x: 0, y: 0 },
    data: data as WorkflowNodeData,
  };
}

function edge(
  id: string,
  source: string,
  target: string,
  targetHandle?: string | null,
): WorkflowEdge {
  return { id, source, target, targetHandle, type: "output", data: { portType: "text" } };
}

function pulses(): Record<string, boolean | undefined> {
  return Object.fromEntries(useWorkflowStore.getState().edges.map((e) => [e.id, e.data?.pulse]));
}

beforeEach(() => {
  useWorkflowStore.setState(initial, true);
});

afterEach(() => {
  vi.useRealTimers();
});

describe("workflow store", () => {
  it("starts as an empty untitled workflow with a random id", () => {
    expect(initial).toMatchObject({
      name: "Untitled Workflow",
      nodes: [],
      edges: [],
      viewport: { x: 0, y: 0, zoom: 1 },
      abortControllers: {},
    });
    expect(initial.id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it("setNodes and setEdges take a list or a function of the current one", () => {
    const { setNodes, setEdges } = useWorkflowStore.getState();
    setNodes([node("a")]);
    setNodes((current) => [...current, node("b")]);
    setEdges([edge("e1", "a", "b")]);
    setEdges((current) => current.filter((e) => e.id !== "e1"));
    expect(useWorkflowStore.getState().nodes.map((n) => n.id)).toEqual(["a", "b"]);
    expect(useWorkflowStore.getState().edges).toEqual([]);
  });

  it("addNode and addEdge append, duplicates included", () => {
    const { addNode, addEdge } = useWorkflowStore.getState();
    addNode(node("a"));
    addNode(node("b"));
    addEdge(edge("e", "a", "b"));
    addEdge(edge("e", "a", "b"));
    const { nodes, edges } = useWorkflowStore.getState();
    expect(nodes.map((n) => n.id)).toEqual(["a", "b"]);
    expect(edges.map((e) => e.id)).toEqual(["e", "e"]);
  });

  it("updateNode merges the patch into that node's data only", () => {
    const other = node("b", { kind: "TextNode", text: "x" });
    useWorkflowStore
      .getState()
      .setNodes([node("a", { kind: "ImageNode", title: "Image", progress: 0 }), other]);
    useWorkflowStore.getState().updateNode("a", { progress: 0.5, runState: "running" });
    const [a, b] = useWorkflowStore.getState().nodes;
    expect(a?.data).toEqual({
      kind: "ImageNode",
      title: "Image",
      progress: 0.5,
      runState: "running",
    });
    expect(b).toBe(other);
  });

  it("updateNode with an unknown id publishes nothing", () => {
    useWorkflowStore.getState().setNodes([node("a")]);
    const before = useWorkflowStore.getState();
    useWorkflowStore.getState().updateNode("nope", { title: "x" });
    expect(useWorkflowStore.getState()).toBe(before);
  });

  it("setNodeAbortController records, replaces and removes a node's controller", () => {
    const { setNodeAbortController } = useWorkflowStore.getState();
    const first = new AbortController();
    const second = new AbortController();
    setNodeAbortController("a", first);
    setNodeAbortController("b", first);
    setNodeAbortController("a", second);
    expect(useWorkflowStore.getState().abortControllers).toEqual({ a: second, b: first });
    setNodeAbortController("a", null);
    expect(useWorkflowStore.getState().abortControllers).toEqual({ b: first });
  });

  it("cancelNodeRun aborts and forgets the run and sets the node idle, its job forgotten", () => {
    const controller = new AbortController();
    let registeredWhenAborted: AbortController | undefined;
    controller.signal.addEventListener("abort", () => {
      registeredWhenAborted = useWorkflowStore.getState().abortControllers.a;
    });
    const falJob = { projectId: "w", nodeId: "a", endpoint: "fal-ai/x", requestId: "r" };
    useWorkflowStore
      .getState()
      .setNodes([node("a", { kind: "ImageNode", runState: "running", progress: 0.5, falJob })]);
    useWorkflowStore.getState().setNodeAbortController("a", controller);

    useWorkflowStore.getState().cancelNodeRun("a");
    expect(controller.signal.aborted).toBe(true);
    expect(registeredWhenAborted).toBeUndefined();
    expect(useWorkflowStore.getState().abortControllers).toEqual({});
    expect(useWorkflowStore.getState().nodes[0]?.data).toEqual({
      kind: "ImageNode",
      runState: "idle",
      progress: 0,
      errorMessage: "Cancelled by user",
      falJob: null,
    });
  });

  it("cancelNodeRun without a controller still sets the node idle; an unknown node is no error", () => {
    useWorkflowStore.getState().setNodes([node("a", { kind: "TextNode", runState: "error" })]);
    useWorkflowStore.getState().cancelNodeRun("a");
    expect(useWorkflowStore.getState().nodes[0]?.data).toMatchObject({
      runState: "idle",
      progress: 0,
      errorMessage: "Cancelled by user",
    });
    expect(() => useWorkflowStore.getState().cancelNodeRun("nope")).not.toThrow();
  });

  it("removeEdgesForHandles removes the node's edges into the listed handles", () => {
    useWorkflowStore
      .getState()
      .setEdges([
        edge("p", "x", "a", "port:prompt"),
        edge("i", "x", "a", "port:image_urls"),
        edge("none", "x", "a", null),
        edge("other", "x", "b", "port:prompt"),
      ]);
    useWorkflowStore.getState().removeEdgesForHandles("a", ["port:prompt", ""]);
    expect(useWorkflowStore.getState().edges.map((e) => e.id)).toEqual(["i", "other"]);
  });

  it("pulses a node's outgoing edges for 900 ms after the first call, whatever calls follow", () => {
    vi.useFakeTimers();
    useWorkflowStore
      .getState()
      .setEdges([edge("out1", "a", "b"), edge("out2", "a", "c"), edge("in", "c", "a")]);
    useWorkflowStore.getState().pulseEdgesFromNode("a");
    expect(pulses()).toEqual({ out1: true, out2: true, in: undefined });

    vi.advanceTimersByTime(500);
    useWorkflowStore.getState().pulseEdgesFromNode("a");
    // An edge drawn from the node meanwhile is reset too.
    useWorkflowStore.getState().addEdge(edge("late", "a", "d"));
    vi.advanceTimersByTime(399);
    expect(pulses()).toMatchObject({ out1: true, out2: true });

    vi.advanceTimersByTime(1);
    expect(pulses()).toEqual({ out1: false, out2: false, in: undefined, late: false });
    expect(useWorkflowStore.getState().edges[0]?.data?.portType).toBe("text");
  });

  it("loadWorkflow replaces everything, repairs edges, and keeps the runs of the workflow left going", () => {
    useWorkflowStore.getState().loadWorkflow("p0", "Before", [], []);
    const controller = new AbortController();
    useWorkflowStore.getState().setNodeAbortController("old", controller);
    const nodes = [
      node("src", { kind: "TextNode", text: "a cat" }),
      node("img", { kind: "ImageNode", model: { provider: "fal", id: "fal-ai/nano-banana-pro" } }),
    ];
    const stored: WorkflowEdge = { id: "e-src-img", source: "src", target: "img", type: "output" };

    useWorkflowStore.getState().loadWorkflow("p1", "Plan", nodes, [stored]);
    const state = useWorkflowStore.getState();
    expect(state).toMatchObject({
      id: "p1",
      name: "Plan",
      viewport: { x: 0, y: 0, zoom: 1 },
      abortControllers: {},
      parkedAbortControllers: { p0: { old: controller } },
    });
    expect(state.nodes).toBe(nodes);
    expect(state.edges).toEqual([
      { ...stored, targetHandle: "port:prompt", data: { portType: "text" } },
    ]);
    expect(controller.signal.aborted).toBe(false);

    useWorkflowStore.getState().loadWorkflow("p2", "Other", [], [], { x: 3, y: 4, zoom: 2 });
    expect(useWorkflowStore.getState()).toMatchObject({
      id: "p2",
      viewport: { x: 3, y: 4, zoom: 2 },
    });
  });

  it("pulses only the workflow it was asked in: a duplicate opened meanwhile keeps its edges", () => {
    vi.useFakeTimers();
    useWorkflowStore.getState().loadWorkflow("w", "W", [], [edge("out", "a", "b")]);
    useWorkflowStore.getState().pulseEdgesFromNode("a");
    const copy = [edge("out", "a", "b")];
    useWorkflowStore.getState().loadWorkflow("w-copy", "W (Copy)", [], copy);
    const edges = useWorkflowStore.getState().edges;
    vi.advanceTimersByTime(900);
    expect(useWorkflowStore.getState().edges).toBe(edges);
  });
});

describe("a node's run", () => {
  const store = () => useWorkflowStore.getState();
  const running = { kind: "ImageNode", runState: "running", progress: 0 };
  const dataOfA = () => store().nodes.find((n) => n.id === "a")?.data;

  const leave = () => store().loadWorkflow("other", "Other", [node("a", running)], []);
  const reopen = () => store().loadWorkflow("w", "W", [node("a", running)], []);

  it.each<[string, (run: NodeRun) => void, boolean]>([
    ["while it runs", () => {}, true],
    ["once it has ended", (run) => store().endNodeRun(run), false],
    ["after a Stop", () => store().cancelNodeRun("a"), false],
    [
      "after a Stop and a newer run",
      () => {
        store().cancelNodeRun("a");
        store().beginNodeRun("a");
      },
      false,
    ],
    ["after a newer run of its node began", () => store().beginNodeRun("a"), false],
    ["after its workflow was opened again", reopen, true],
    ["after its workflow was left for another with the same node ids", leave, true],
    [
      "after its workflow was left, opened again and the node stopped",
      () => {
        leave();
        reopen();
        store().cancelNodeRun("a");
      },
      false,
    ],
    [
      "after a run of the same node id in the other workflow began",
      () => {
        leave();
        store().beginNodeRun("a");
      },
      true,
    ],
  ])("%s, it is current: %s", (_name, then, current) => {
    store().loadWorkflow("w", "W", [node("a", running)], []);
    const run = store().beginNodeRun("a");
    then(run);
    expect(store().isCurrentRun(run)).toBe(current);
  });

  it("is registered while it runs; its end leaves a newer run's controller", () => {
    const first = store().beginNodeRun("a");
    expect(store().abortControllers).toEqual({ a: first.controller });
    store().cancelNodeRun("a");
    const second = store().beginNodeRun("a");
    store().endNodeRun(first);
    expect(store().abortControllers).toEqual({ a: second.controller });
    store().endNodeRun(second);
    expect(store().abortControllers).toEqual({});
    expect(second.controller.signal.aborted).toBe(false);
  });

  it("outlives its workflow being left: parked, back on return, where Stop aborts it", () => {
    store().loadWorkflow("w", "W", [node("a", running)], []);
    const run = store().beginNodeRun("a");
    expect(run.projectId).toBe("w");
    leave();
    expect(store().abortControllers).toEqual({});
    expect(store().parkedAbortControllers).toEqual({ w: { a: run.controller } });
    reopen();
    expect(store().abortControllers).toEqual({ a: run.controller });
    expect(store().parkedAbortControllers).toEqual({});
    store().cancelNodeRun("a");
    expect(run.controller.signal.aborted).toBe(true);
    expect(dataOfA()).toMatchObject({ runState: "idle", errorMessage: "Cancelled by user" });
  });

  it("begun for a project not open, it is parked there: current, stopped by a newer run there, back on opening", () => {
    store().loadWorkflow("other", "Other", [node("a", running)], []);
    const here = store().beginNodeRun("a");
    const run = store().beginNodeRun("a", "w");
    expect(run.projectId).toBe("w");
    expect(store().abortControllers).toEqual({ a: here.controller });
    expect(store().parkedAbortControllers).toEqual({ w: { a: run.controller } });
    expect(store().isCurrentRun(run)).toBe(true);
    expect(store().isCurrentRun(here)).toBe(true);

    const newer = store().beginNodeRun("a", "w");
    expect(run.controller.signal.aborted).toBe(true);
    expect(store().isCurrentRun(run)).toBe(false);
    reopen();
    expect(store().abortControllers).toEqual({ a: newer.controller });
    expect(store().isCurrentRun(newer)).toBe(true);
  });

  it("ending while its workflow is not open forgets it there, and only it", () => {
    store().loadWorkflow("w", "W", [node("a", running), node("b", running)], []);
    const a = store().beginNodeRun("a");
    const b = store().beginNodeRun("b");
    leave();
    const other = store().beginNodeRun("a");
    store().endNodeRun(a);
    expect(store().parkedAbortControllers).toEqual({ w: { b: b.controller } });
    expect(store().abortControllers).toEqual({ a: other.controller });
    store().endNodeRun(b);
    expect(store().parkedAbortControllers).toEqual({});
    expect(runControllersOf(store(), "w")).toEqual({});
  });
});
