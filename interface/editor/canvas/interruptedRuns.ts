import type { WorkflowEdge, WorkflowNode } from "../types";

/**
 * Nodes as they open on the canvas: one saved while it was running opens
 * idle, unless its run is still going in this page (`hasLiveRun`; runs and
 * their controllers live only in the page that started them). Otherwise it
 * would stay "running" for ever with nothing behind it. Runs an earlier page
 * left going have been picked up at start (nodes/generation/resumeRuns.ts),
 * so what is settled here is a copy of a run (a duplicated node or project)
 * or a media copy cut short; a copied job record goes with it.
 */
export function withInterruptedRunsSettled(
  nodes: WorkflowNode[],
  hasLiveRun: (nodeId: string) => boolean,
): WorkflowNode[] {
  const interrupted = (node: WorkflowNode) =>
    node.data?.runState === "running" && !hasLiveRun(node.id);
  if (!nodes.some(interrupted)) return nodes;
  return nodes.map((node) => {
    if (!interrupted(node)) return node;
    const { falJob: _copied, ...data } = node.data;
    return { ...node, data: { ...data, runState: "idle", progress: 0, errorMessage: null } };
  });
}

/**
 * Edges as they open on the canvas: a glow saved with the workflow (it was
 * left within the glow's 900 ms) has no timer behind it any more.
 */
export function withPulsesSettled(edges: WorkflowEdge[]): WorkflowEdge[] {
  if (!edges.some((edge) => edge.data?.pulse === true)) return edges;
  return edges.map((edge) =>
    edge.data?.pulse === true ? { ...edge, data: { ...edge.data, pulse: false } } : edge,
  );
}
