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

/**
 * The workflow's nodes for the graph canvas, each with its handles, and a
 * size until it is measured. Made once for each node object of the store
 * (and scale), so that a change to one node makes one anew.
 */
export function canvasNodeMaker(scale: number) {
  const made = new WeakMap<WorkflowNode, CanvasNode>();
  return (nodes: readonly WorkflowNode[]): CanvasNode[] =>
    nodes.map((node) => {
      let canvasNode = made.get(node);
      if (!canvasNode) {
        canvasNode = { ...node, handles: nodeHandles(node, scale) };
        if (!node.measured) {
          canvasNode.initialWidth = NODE_WIDTH_PX * scale;
          canvasNode.initialHeight = UNDRAWN_HEIGHT_PX * scale;
        }
        made.set(node, canvasNode);
      }
      return canvasNode;
    });
}
