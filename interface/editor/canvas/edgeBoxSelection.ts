import type { WorkflowEdge } from "../types";

export type Box = { left: number; top: number; right: number; bottom: number };

/** Whether two rectangles share area (touching edges do not count). */
export function boxesOverlap(a: Box, b: Box): boolean {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

/** A selection box this small is a click, not a box. */
export function isTinyBox(box: Box): boolean {
  return box.right - box.left < 2 && box.bottom - box.top < 2;
}

/** The ids of the drawn edges whose bounds overlap the box. */
export function edgeIdsInBox(box: Box, paths: readonly { id: string; rect: Box }[]): Set<string> {
  const ids = new Set<string>();
  for (const path of paths) if (path.id !== "" && boxesOverlap(box, path.rect)) ids.add(path.id);
  return ids;
}

/** The edges with those ids selected; the same list when none changes. Never unselects. */
export function withEdgesSelected(edges: WorkflowEdge[], ids: ReadonlySet<string>): WorkflowEdge[] {
  if (!edges.some((edge) => ids.has(edge.id) && !edge.selected)) return edges;
  return edges.map((edge) =>
    ids.has(edge.id) && !edge.selected ? { ...edge, selected: true } : edge,
  );
}
