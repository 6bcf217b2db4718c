import { Position, type NodeHandle } from "@xyflow/react";
import {
  FIRST_PORT_TOP_PX,
  HANDLE_OUTSET_PX,
  HANDLE_SIZE_PX,
  NODE_WIDTH_PX,
  PORT_SPACING_PX,
} from "../../nodes/portHandleLayout";
import { nodeModelConfig } from "../graph/nodeModelConfig";
import type { WorkflowNode } from "../types";

/** The height a node is taken to have until it is drawn: a fresh image or video node's. */
const UNDRAWN_HEIGHT_PX = 280;

/** A node as the graph canvas gets it: with its handles and a size before it is measured. */
export type CanvasNode = WorkflowNode & { handles: NodeHandle[] };

/**
 * The handles of a node, where its face places them: its inputs down its
 * left edge, its output in the middle of its right edge. `scale` is the
 * interface scale (px a rem, over 16). The graph canvas places every edge
 * by these, of nodes it has not drawn too; once a node is drawn its
 * measured size places its output exactly.
 */
export function nodeHandles(node: WorkflowNode, scale: number): NodeHandle[] {
  const size = HANDLE_SIZE_PX * scale;
  const width = node.measured?.width ?? NODE_WIDTH_PX * scale;
  const height = node.measured?.height ?? UNDRAWN_HEIGHT_PX * scale;
  const inputs = node.type === "MediaUploadNode" ? [] : (nodeModelConfig(node.data)?.ports ?? []);
  const handles: NodeHandle[] = inputs.map((port, index) => ({
    id: `port:${port.key}`,
    type: "target",
    position: Position.Left,
    x: -HANDLE_OUTSET_PX * scale,
    y: (FIRST_PORT_TOP_PX + PORT_SPACING_PX * index) * scale,
    width: size,
    height: size,
  }));
  handles.push({
    id: null,
    type: "source",
    position: Position.Right,
    x: width + HANDLE_OUTSET_PX * scale - size,
    y: (height - size) / 2,
    width: size,
    height: size,
  });
  return handles;
}

function sameHandles(a: readonly NodeHandle[], b: readonly NodeHandle[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((handle, i) => {
    const other = b[i]!;
    return (
      handle.id === other.id &&
      handle.type === other.type &&
      handle.position === other.position &&
      handle.x === other.x &&
      handle.y === other.y &&
      handle.width === other.width &&
      handle.height === other.height
    );
  });
}

/**
 * The workflow's nodes for the graph canvas, each with its handles, and a
 * size until it is measured. Made once for each node object of the store
 * (and scale), so that a change to one node makes one anew; and again for
 * a node whose handles a configuration that entered the model cache since
 * (`configVersion`, see `modelConfigCacheVersion`) changes, so that an
 * imported model's inputs appear and take their edges whether or not the
 * node is drawn. Hands back the previous list when nothing in it changed.
 */
export function canvasNodeMaker(scale: number) {
  const made = new WeakMap<WorkflowNode, { canvasNode: CanvasNode; configVersion: number }>();
  let last: { nodes: readonly WorkflowNode[]; list: CanvasNode[] } | undefined;
  return (nodes: readonly WorkflowNode[], configVersion: number): CanvasNode[] => {
    let changed = last?.nodes !== nodes;
    const list = nodes.map((node) => {
      const entry = made.get(node);
      if (entry?.configVersion === configVersion) return entry.canvasNode;
      const handles = nodeHandles(node, scale);
      if (entry && sameHandles(entry.canvasNode.handles, handles)) {
        entry.configVersion = configVersion;
        return entry.canvasNode;
      }
      changed = true;
      const canvasNode: CanvasNode = { ...node, handles };
      if (!node.measured) {
        canvasNode.initialWidth = NODE_WIDTH_PX * scale;
        canvasNode.initialHeight = UNDRAWN_HEIGHT_PX * scale;
      }
      made.set(node, { canvasNode, configVersion });
      return canvasNode;
    });
    if (!changed && last) return last.list;
    last = { nodes, list };
    return list;
  };
}
