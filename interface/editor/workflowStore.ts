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

type ListUpdate<T> = T[] | ((current: T[]) => T[]);

/**
 * One run of one node (a generation, a media copy), in the opening of the
 * workflow it started in. It writes into its node only through
 * `updateNodeForRun`, which refuses it once it is no longer current.
 */
export type NodeRun = {
  readonly nodeId: string;
  readonly controller: AbortController;
  /** The `opening` of the workflow when the run began. */
  readonly opening: number;
};

export type WorkflowState = {
  id: string;
  name: string;
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  viewport: Viewport;
  /** The abort controller of each node's running generation, by node id. */
  abortControllers: Record<string, AbortController>;
  /** Counts the workflows loaded: a run belongs to the opening it began in. */
  opening: number;

  setNodes: (update: ListUpdate<WorkflowNode>) => void;
  setEdges: (update: ListUpdate<WorkflowEdge>) => void;
  setViewport: (viewport: Viewport) => void;
  /** Writes the patch's keys over the node's data (a shallow merge). */
  updateNode: (nodeId: string, patch: NodeDataPatch) => void;
  /** Records the node's controller; null removes it. */
  setNodeAbortController: (nodeId: string, controller: AbortController | null) => void;
  /** Aborts and forgets the node's run, and sets it idle with "Cancelled by user". */
  cancelNodeRun: (nodeId: string) => void;
  /** Starts a run of the node: a new controller, registered for it; an older run of the node is stopped. */
  beginNodeRun: (nodeId: string) => NodeRun;
  /**
   * Whether the run may still write into its node: the workflow it began in
   * is still open (not loaded again or replaced) and it was not stopped.
   */
  isCurrentRun: (run: NodeRun) => boolean;
  /** `updateNode` for a run, only while it is current; whether it wrote. */
  updateNodeForRun: (run: NodeRun, patch: NodeDataPatch) => boolean;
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
   * The runs of the workflow left are aborted and may write nothing more.
   */
  loadWorkflow: (
    id: string,
    name: string,
    nodes: WorkflowNode[],
    edges: WorkflowEdge[],
    viewport?: Viewport,
  ) => void;
};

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
  opening: 0,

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
    get().updateNode(nodeId, { runState: "idle", progress: 0, errorMessage: CANCELLED_BY_USER });
  },

  beginNodeRun: (nodeId) => {
    const run = { nodeId, controller: new AbortController(), opening: get().opening };
    // A node has one current run: a late reply of the one before must not
    // land over the new one's.
    const older = get().abortControllers[nodeId];
    get().setNodeAbortController(nodeId, run.controller);
    older?.abort();
    return run;
  },

  isCurrentRun: (run) => run.opening === get().opening && !run.controller.signal.aborted,

  updateNodeForRun: (run, patch) => {
    if (!get().isCurrentRun(run)) return false;
    get().updateNode(run.nodeId, patch);
    return true;
  },

  endNodeRun: (run) => {
    if (get().abortControllers[run.nodeId] === run.controller) {
      get().setNodeAbortController(run.nodeId, null);
    }
  },

  pulseEdgesFromNode: (nodeId) => {
    set({ edges: withPulse(get().edges, nodeId, true) });
    setTimeout(() => {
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
    const { abortControllers: left, opening } = get();
    set({
      id,
      name,
      nodes,
      edges: migrateEdges(edges, nodes),
      viewport: viewport ?? { ...defaultViewport },
      abortControllers: {},
      opening: opening + 1,
    });
    // The runs of the workflow left: their polling and uploads stop now,
    // once the new workflow is in place, so that nothing lands in it.
    for (const controller of Object.values(left)) controller.abort();
  },
}));
