import { Panel, useReactFlowStoreApi, type InternalNode } from "@xyflow/react";
import { memo, useEffect, useRef, type CSSProperties } from "react";
import type { WorkflowNode } from "../types";
import {
  MINIMAP_HEIGHT,
  MINIMAP_WIDTH,
  boundsOf,
  maskPath,
  minimapFrame,
  sameBox,
  type MinimapNode,
} from "./minimapGeometry";
import { viewBox, type Box } from "./viewGeometry";
import { canvasChrome } from "../chrome/canvasChrome";

const NODE_CORNER_RADIUS = 5;

export type WorkflowMinimapProps = {
  nodeColor: (node: { type?: string }) => string;
  maskColor: string;
};

function minimapNodes(
  lookup: Iterable<InternalNode<WorkflowNode>>,
  color: WorkflowMinimapProps["nodeColor"],
) {
  const boxes: MinimapNode[] = [];
  // Every node, those not drawn (handed to the graph canvas hidden) too.
  for (const node of lookup) {
    const width = node.measured?.width ?? node.width ?? node.initialWidth;
    const height = node.measured?.height ?? node.height ?? node.initialHeight;
    if (width === undefined || height === undefined) continue;
    const { x, y } = node.internals.positionAbsolute;
    boxes.push({ x, y, width, height, color: color(node) });
  }
  return boxes;
}

/** Paints the nodes onto the minimap's canvas, the frame fitted into it as an SVG view box would be. */
function paint(canvas: HTMLCanvasElement, nodes: readonly MinimapNode[], frame: Box) {
  // Kept in memory and painted on the CPU: without a GPU, a canvas drawn
  // through GL costs the software renderer far more than its few fills.
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) return;
  const ratio = window.devicePixelRatio || 1;
  const pixelWidth = Math.round(MINIMAP_WIDTH * ratio);
  const pixelHeight = Math.round(MINIMAP_HEIGHT * ratio);
  if (canvas.width !== pixelWidth) canvas.width = pixelWidth;
  if (canvas.height !== pixelHeight) canvas.height = pixelHeight;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, pixelWidth, pixelHeight);
  const scale = Math.min(MINIMAP_WIDTH / frame.width, MINIMAP_HEIGHT / frame.height);
  const left = (MINIMAP_WIDTH - frame.width * scale) / 2 - frame.x * scale;
  const top = (MINIMAP_HEIGHT - frame.height * scale) / 2 - frame.y * scale;
  context.setTransform(ratio * scale, 0, 0, ratio * scale, ratio * left, ratio * top);
  // One path a colour: a few fills however many nodes there are.
  const paths = new Map<string, Path2D>();
  for (const node of nodes) {
    let path = paths.get(node.color);
    if (!path) paths.set(node.color, (path = new Path2D()));
    if (path.roundRect) path.roundRect(node.x, node.y, node.width, node.height, NODE_CORNER_RADIUS);
    else path.rect(node.x, node.y, node.width, node.height);
  }
  for (const [color, path] of paths) {
    context.fillStyle = color;
    context.fill(path);
  }
}

/**
 * The overview in the canvas's bottom right corner: every node as a box in
 * its kind's colour, and the view's part unmasked. The nodes are painted
 * onto a canvas when they change or the overview's frame does, and the mask
 * is an SVG path moved with the view, so that a pan or zoom costs the same
 * however many nodes the workflow holds (an SVG box a node is repainted
 * whole at every frame of the view's motion). Read from the graph canvas's
 * stores outside of rendering: nothing renders while the view moves.
 */
function WorkflowMinimapComponent({ nodeColor, maskColor }: WorkflowMinimapProps) {
  const { nodesStore, viewportStore } = useReactFlowStoreApi<WorkflowNode>();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const svgRef = useRef<SVGSVGElement>(null);
  const maskRef = useRef<SVGPathElement>(null);

  useEffect(() => {
    let drawnNodes: WorkflowNode[] | null = null;
    let nodes: MinimapNode[] = [];
    let nodesBounds: Box | null = null;
    let drawnFrame: Box | null = null;
    let drawnMask = "";
    const update = () => {
      const { nodes: userNodes, nodeLookup } = nodesStore.getState();
      const nodesChanged = userNodes !== drawnNodes;
      if (nodesChanged) {
        drawnNodes = userNodes;
        nodes = minimapNodes(nodeLookup.values(), nodeColor);
        nodesBounds = boundsOf(nodes);
      }
      const { transform, width, height } = viewportStore.getState();
      const view = viewBox(transform, width, height);
      const frame = minimapFrame(nodesBounds, view);
      const frameChanged = drawnFrame === null || !sameBox(frame, drawnFrame);
      if (frameChanged && svgRef.current) {
        svgRef.current.setAttribute(
          "viewBox",
          `${frame.x} ${frame.y} ${frame.width} ${frame.height}`,
        );
      }
      if ((nodesChanged || frameChanged) && canvasRef.current)
        paint(canvasRef.current, nodes, frame);
      drawnFrame = frame;
      const mask = maskPath(frame, view);
      if (mask !== drawnMask && maskRef.current) maskRef.current.setAttribute("d", mask);
      drawnMask = mask;
    };
    const stops = [nodesStore.subscribe(update), viewportStore.subscribe(update)];
    update();
    return () => stops.forEach((stop) => stop());
  }, [nodesStore, viewportStore, nodeColor]);

  return (
    <Panel
      position="bottom-right"
      className="react-flow__minimap"
      style={
        { margin: "1rem", "--xy-minimap-mask-background-color-props": maskColor } as CSSProperties
      }
      data-testid="rf__minimap"
      {...canvasChrome}
    >
      <div className="stack-parts" style={{ width: MINIMAP_WIDTH, height: MINIMAP_HEIGHT }}>
        <canvas ref={canvasRef} style={{ width: MINIMAP_WIDTH, height: MINIMAP_HEIGHT }} />
        <svg
          ref={svgRef}
          width={MINIMAP_WIDTH}
          height={MINIMAP_HEIGHT}
          className="react-flow__minimap-svg"
          role="img"
          aria-label="Mini Map"
        >
          <path
            ref={maskRef}
            className="react-flow__minimap-mask"
            fillRule="evenodd"
            pointerEvents="none"
          />
        </svg>
      </div>
    </Panel>
  );
}

export const WorkflowMinimap = memo(WorkflowMinimapComponent);
