import type { WorkflowEdge, WorkflowNode } from "../types";
import { deepCopy } from "./deepCopy";
import { idsOf, randomBase36Suffix, uniqueTimedId } from "./timedIds";

const DUPLICATE_OFFSET = 40;

export type Duplicated = { nodes: WorkflowNode[]; edges: WorkflowEdge[] };

/**
 * Copies of the selected nodes, moved down and right and selected in place
 * of the originals, with copies of the edges between them. Null when
 * nothing is selected.
 */
export function duplicateSelection(
  nodes: readonly WorkflowNode[],
  edges: readonly WorkflowEdge[],
  now: number,
  randomSuffix: () => string = randomBase36Suffix,
): Duplicated | null {
  const selected = nodes.filter((node) => node.selected);
  if (selected.length === 0) return null;

  const takenNodeIds = idsOf(nodes);
  const copyIdOf = new Map<string, string>();
  const copies = selected.map((node) => {
    let id = `${node.type}-${now}-${randomSuffix()}`;
    while (takenNodeIds.has(id)) id = `${node.type}-${now}-${randomSuffix()}`;
    takenNodeIds.add(id);
    copyIdOf.set(node.id, id);
    return {
      ...node,
      id,
      position: { x: node.position.x + DUPLICATE_OFFSET, y: node.position.y + DUPLICATE_OFFSET },
      selected: true,
      data: deepCopy(node.data),
    };
  });

  const takenEdgeIds = idsOf(edges);
  const copiedEdges: WorkflowEdge[] = [];
  for (const edge of edges) {
    const source = copyIdOf.get(edge.source);
    const target = copyIdOf.get(edge.target);
    if (source === undefined || target === undefined) continue;
    // Parallel edges between the same two nodes would otherwise share an id.
    const id = uniqueTimedId(`e-${source}-${target}`, now, takenEdgeIds);
    takenEdgeIds.add(id);
    copiedEdges.push({ ...edge, id, source, target, selected: false, data: deepCopy(edge.data) });
  }

  return {
    nodes: [
      ...nodes.map((node) => (node.selected ? { ...node, selected: false } : node)),
      ...copies,
    ],
    edges: [...edges, ...copiedEdges],
  };
}
