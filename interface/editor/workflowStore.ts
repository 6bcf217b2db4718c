import { create } from "zustand";
import { migrateEdges } from "./graph/migrateEdges";
import {
  defaultViewport,
  untitledWorkflowName,
  type NodeDataPatch,
  type Viewport,
  type WorkflowEdge,
  type WorkflowNode,
  type WorkflowNodeData,
} from "./types";

/** How long the edges leaving a node glow after it delivered an output. */
export const EDGE_PULSE_MS = 900;

export const CANCELLED_BY_USER = "Cancelled by user";

/** What a Stop writes into the node: idle, and no job left to follow. */
export const cancelledRunPatch: NodeDataPatch = {
  runState: "idle",
  progress: 0,
  errorMessage: CANCELLED_BY_USER,
  falJob: null,
};

type ListUpdate<T> = T[] | ((current: T[]) => T[]);

/**
 * One run of one node (a generation, a media copy): the node it writes
 * into, named by its project (the workflow's id) and its id, and the
 * controller that makes it that node's current run. A run outlives the
 * workflow being left; it writes through `runWrites`, which refuses it once
 * a Stop or a newer run of the node has taken its place.
 */
export type NodeRun = {
  readonly projectId: string;
  readonly nodeId: string;
  readonly controller: AbortController;
};

export type WorkflowState = {
  id: string;
  name: string;
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  viewport: Viewport;
  /** The abort controller of each node's running generation, by node id. */
  abortControllers: Record<string, AbortController>;
  /**
   * The `abortControllers` of workflows left while runs of theirs went on, by
   * workflow id; opened again, a workflow takes its own back.
   */
  parkedAbortControllers: Record<string, Record<string, AbortController>>;

  setNodes: (update: ListUpdate<WorkflowNode>) => void;
  setEdges: (update: ListUpdate<WorkflowEdge>) => void;
  setViewport: (viewport: Viewport) => void;
  /** Writes the patch's keys over the node's data (a shallow merge). */
  updateNode: (nodeId: string, patch: NodeDataPatch) => void;
  /** Records the node's controller; null removes it. */
  setNodeAbortController: (nodeId: string, controller: AbortController | null) => void;
  /** Aborts and forgets the node's run, and sets it idle with "Cancelled by user". */
  cancelNodeRun: (nodeId: string) => void;
  /**
   * Starts a run of the node: a new controller, registered for it; an older
   * run of the node is stopped. The node is the open workflow's, or of the
   * project `projectId` (a run picked up again for a workflow not open).
   */
  beginNodeRun: (nodeId: string, projectId?: string) => NodeRun;
  /**
   * Whether the run is still its node's current run, open or not: not
   * stopped, and no newer run of the node took its place.
   */
  isCurrentRun: (run: NodeRun) => boolean;
  /** The run has ended: its controller is forgotten unless a newer one took its place. */
  endNodeRun: (run: NodeRun) => void;
  /** The node's outgoing edges glow for EDGE_PULSE_MS. */
  pulseEdgesFromNode: (nodeId: string) => void;
  addNode: (node: WorkflowNode) => void;
  addEdge: (edge: WorkflowEdge) => void;
  /** Removes the edges into the node whose target handle is in the list. */
  removeEdgesForHandles: (nodeId: string, handleIds: readonly string[]) => void;
  /**
   * Replaces the whole workflow; stored edges are repaired on the way in.
   * The runs of the workflow left go on: their controllers are parked, and
   * those of the workflow loaded, if it has runs still going, come back.
   */
  loadWorkflow: (
    id: string,
    name: string,
    nodes: WorkflowNode[],
    edges: WorkflowEdge[],
    viewport?: Viewport,
  ) => void;
};

/** The controllers of one workflow's runs still going, by node id, whether it is open or not. */
export function runControllersOf(
  state: Pick<WorkflowState, "id" | "abortControllers" | "parkedAbortControllers">,
  workflowId: string,
): Readonly<Record<string, AbortController>> {
  return workflowId === state.id
    ? state.abortControllers
    : (state.parkedAbortControllers[workflowId] ?? {});
}

function apply<T>(update: ListUpdate<T>, current: T[]): T[] {
  return typeof update === "function" ? update(current) : update;
}

function withPulse(edges: WorkflowEdge[], nodeId: string, pulse: boolean): WorkflowEdge[] {
  let changed = false;
  const next = edges.map((edge) => {
    if (edge.source !== nodeId || edge.data?.pulse === pulse) return edge;
    changed = true;
    return { ...edge, data: { ...edge.data, pulse } };
  });
  return changed ? next : edges;
}

export const useWorkflowStore = create<WorkflowState>()((set, get) => ({
  id: crypto.randomUUID(),
  name: untitledWorkflowName,
  nodes: [],
  edges: [],
  viewport: { ...defaultViewport },
  abortControllers: {},
  parkedAbortControllers: {},

  setNodes: (update) => set({ nodes: apply(update, get().nodes) }),

  setEdges: (update) => set({ edges: apply(update, get().edges) }),

  setViewport: (viewport) => set({ viewport }),

  updateNode: (nodeId, patch) => {
    const { nodes } = get();
    if (!nodes.some((node) => node.id === nodeId)) return;
    set({
      nodes: nodes.map((node) =>
        node.id === nodeId
          ? { ...node, data: { ...node.data, ...patch } as WorkflowNodeData }
          : node,
      ),
    });
  },

  setNodeAbortController: (nodeId, controller) => {
    const { [nodeId]: _previous, ...others } = get().abortControllers;
    set({ abortControllers: controller ? { ...others, [nodeId]: controller } : others });
  },

  cancelNodeRun: (nodeId) => {
    const controller = get().abortControllers[nodeId];
    if (controller) {
      get().setNodeAbortController(nodeId, null);
      controller.abort();
    }
    get().updateNode(nodeId, cancelledRunPatch);
  },

  beginNodeRun: (nodeId, projectId = get().id) => {
    const run = { projectId, nodeId, controller: new AbortController() };
    // A node has one current run: a late reply of the one before must not
    // land over the new one's.
    const older = runControllersOf(get(), projectId)[nodeId];
    if (projectId === get().id) {
      get().setNodeAbortController(nodeId, run.controller);
    } else {
      const parked = get().parkedAbortControllers;
      set({
        parkedAbortControllers: {
          ...parked,
          [projectId]: { ...parked[projectId], [nodeId]: run.controller },
        },
      });
    }
    older?.abort();
    return run;
  },

  isCurrentRun: (run) =>
    !run.controller.signal.aborted &&
    runControllersOf(get(), run.projectId)[run.nodeId] === run.controller,

  endNodeRun: (run) => {
    const state = get();
    if (runControllersOf(state, run.projectId)[run.nodeId] !== run.controller) return;
    if (run.projectId === state.id) {
      state.setNodeAbortController(run.nodeId, null);
      return;
    }
    const { [run.projectId]: parked = {}, ...otherWorkflows } = state.parkedAbortControllers;
    const { [run.nodeId]: _ended, ...stillRunning } = parked;
    set({
      parkedAbortControllers:
        Object.keys(stillRunning).length > 0
          ? { ...otherWorkflows, [run.projectId]: stillRunning }
          : otherWorkflows,
    });
  },

  pulseEdgesFromNode: (nodeId) => {
    const workflowId = get().id;
    set({ edges: withPulse(get().edges, nodeId, true) });
    setTimeout(() => {
      // Another workflow opened meanwhile may have a node of that id (a duplicate).
      if (get().id !== workflowId) return;
      set({ edges: withPulse(get().edges, nodeId, false) });
    }, EDGE_PULSE_MS);
  },

  addNode: (node) => set({ nodes: [...get().nodes, node] }),

  addEdge: (edge) => set({ edges: [...get().edges, edge] }),

  removeEdgesForHandles: (nodeId, handleIds) => {
    const edges = get().edges;
    const kept = edges.filter(
      (edge) => !(edge.target === nodeId && handleIds.includes(edge.targetHandle ?? "")),
    );
    if (kept.length !== edges.length) set({ edges: kept });
  },

  loadWorkflow: (id, name, nodes, edges, viewport) => {
    const { id: leftId, abortControllers: left, parkedAbortControllers: parked } = get();
    // The runs of the workflow left are not stopped: they go on writing
    // into their own project (see runWrites) and can be stopped on return.
    const { [id]: resumed = {}, ...otherWorkflows } = parked;
    const keepLeft = id !== leftId && Object.keys(left).length > 0;
    set({
      id,
      name,
      nodes,
      edges: migrateEdges(edges, nodes),
      viewport: viewport ?? { ...defaultViewport },
      abortControllers: id === leftId ? left : resumed,
      parkedAbortControllers: keepLeft ? { ...otherWorkflows, [leftId]: left } : otherWorkflows,
    });
  },
}));
