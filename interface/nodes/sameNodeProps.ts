import type { Node, NodeProps } from "@xyflow/react";

/**
 * Whether a node component may skip a render: only its id, data and
 * selection show, not the position and drag flags the canvas also passes.
 */
export function sameNodeProps<N extends Node>(before: NodeProps<N>, after: NodeProps<N>): boolean {
  return before.id === after.id && before.data === after.data && before.selected === after.selected;
}
