import type { WorkflowNode } from "../types";

// One index per node list, shared by every reader of that list (each drawn
// edge looks up its two ends), rebuilt only when the list changes.
const indexes = new WeakMap<readonly WorkflowNode[], Map<string, WorkflowNode>>();

export function findNode(nodes: readonly WorkflowNode[], id: string): WorkflowNode | undefined {
  let index = indexes.get(nodes);
  if (!index) {
    index = new Map(nodes.map((node) => [node.id, node]));
    indexes.set(nodes, index);
  }
  return index.get(id);
}
