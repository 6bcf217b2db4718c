import type { WorkflowNode } from "../types";

/**
 * Nodes as they open on the canvas: one saved while it was running has no
 * run behind it any more (runs and their controllers live only in the page
 * that started them), so it opens idle instead of running for ever.
 */
export function withInterruptedRunsSettled(nodes: WorkflowNode[]): WorkflowNode[] {
  if (!nodes.some((node) => node.data?.runState === "running")) return nodes;
  return nodes.map((node) =>
    node.data?.runState === "running"
      ? { ...node, data: { ...node.data, runState: "idle", progress: 0, errorMessage: null } }
      : node,
  );
}
