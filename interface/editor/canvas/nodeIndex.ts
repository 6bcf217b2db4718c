import type { WorkflowEdge, WorkflowNode } from "../types";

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

const incoming = new WeakMap<readonly WorkflowEdge[], Map<string, WorkflowEdge[]>>();
const none: readonly WorkflowEdge[] = [];

/** The edges into a node, in the order of the list; indexed once per edge list like `findNode`. */
export function edgesInto(edges: readonly WorkflowEdge[], target: string): readonly WorkflowEdge[] {
  let index = incoming.get(edges);
  if (!index) {
    index = new Map();
    for (const edge of edges) {
      const into = index.get(edge.target);
      if (into) into.push(edge);
      else index.set(edge.target, [edge]);
    }
    incoming.set(edges, index);
  }
  return index.get(target) ?? none;
}

const firstSelected = new WeakMap<readonly WorkflowNode[], WorkflowNode | null>();

/** The first selected node of a list, looked for once per list. */
export function firstSelectedNode(nodes: readonly WorkflowNode[]): WorkflowNode | undefined {
  let found = firstSelected.get(nodes);
  if (found === undefined) {
    found = nodes.find((node) => node.selected) ?? null;
    firstSelected.set(nodes, found);
  }
  return found ?? undefined;
}
