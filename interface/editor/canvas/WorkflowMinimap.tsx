import { Panel } from "@xyflow/react";
import { memo, useEffect, useRef } from "react";
import type { CanvasNode } from "./canvasNodes";
import {
  MINIMAP_HEIGHT,
  MINIMAP_WIDTH,
  boundsOf,
  maskPath,
  minimapFrame,
  sameBox,
  type MinimapNode,
} from "./minimapGeometry";
import { canvasChrome } from "../chrome/canvasChrome";
import { viewedBox, type ViewFeed } from "./viewFeed";
import type { Box } from "./viewGeometry";

const NODE_CORNER_RADIUS = 5;

export type WorkflowMinimapProps = {
  /** Every node of the workflow, those not drawn on the canvas too. */
  nodes: readonly CanvasNode[];
  /** The canvas's view, whose part the minimap leaves unmasked. */
  feed: ViewFeed;
  nodeColor: (node: { type?: string }) => string;
  maskColor: string;
};

function minimapNodes(nodes: readonly CanvasNode[], color: WorkflowMinimapProps["nodeColor"]) {
  const boxes: MinimapNode[] = [];
  for (const node of nodes) {
    const width = node.measured?.width ?? node.width ?? node.initialWidth;
    const height = node.measured?.height ?? node.height ?? node.initialHeight;
    if (width === undefined || height === undefined) continue;
    // The workflow's nodes have no parents: a position is where the node is.
    const { x, y } = node.position;
    boxes.push({ x, y, width, height, color: color(node) });
  }
  return boxes;
}

/** Where a frame puts the canvas's points: minimap px a canvas unit, and its left and top offsets. */
function placement(frame: Box): { scale: number; left: number; top: number } {
  const scale = Math.min(MINIMAP_WIDTH / frame.width, MINIMAP_HEIGHT / frame.height);
  return {
    scale,
    left: (MINIMAP_WIDTH - frame.width * scale) / 2 - frame.x * scale,
    top: (MINIMAP_HEIGHT - frame.height * scale) / 2 - frame.y * scale,
  };
}

/** Paints the nodes onto the minimap's canvas, the frame fitted into it as an SVG view box would be. */
function paint(canvas: HTMLCanvasElement, nodes: readonly MinimapNode[], frame: Box) {
  // Kept in memory and painted on the CPU: without a GPU, a canvas drawn
  // through GL costs the software renderer far more than its few fills.
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) return;
  const ratio = LARGEST_SHOWN_SCALE * (window.devicePixelRatio || 1);
  const pixelWidth = Math.round(MINIMAP_WIDTH * ratio);
  const pixelHeight = Math.round(MINIMAP_HEIGHT * ratio);
  if (canvas.width !== pixelWidth) canvas.width = pixelWidth;
  if (canvas.height !== pixelHeight) canvas.height = pixelHeight;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, pixelWidth, pixelHeight);
  const { scale, left, top } = placement(frame);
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
 * The canvas painted at `painted` shown at `frame`: how much it is scaled
 * (below 1, shrunk) and the CSS transform that does it.
 */
function shownAt(painted: Box, frame: Box): { scale: number; transform: string } {
  const from = placement(painted);
  const to = placement(frame);
  const scale = to.scale / from.scale;
  const x = to.left - from.left * scale;
  const y = to.top - from.top * scale;
  return { scale, transform: `matrix(${scale}, 0, 0, ${scale}, ${x}, ${y})` };
}

/**
 * How far the painted canvas may be grown or shrunk before it is painted
 * again at the frame shown; it is painted at twice the screen's pixels, so
 * that grown as far it is as sharp as the screen.
 */
const LARGEST_SHOWN_SCALE = 2;

/**
 * The overview in the canvas's bottom right corner: every node as a box in
 * its kind's colour, and the view's part unmasked. The nodes are painted
 * onto a canvas when they change, and the mask is an SVG path moved with
 * the view, so that a pan or zoom costs the same however many nodes the
 * workflow holds (an SVG box a node is repainted whole at every frame of
 * the view's motion). While the view reaches out of the nodes, the frame
 * changes with it at every frame: the canvas is then scaled into place by
 * a transform, and painted again, at the frame shown, only once it would
 * be scaled by more than twice or less than half. The view is followed outside of
 * rendering: nothing renders while the view moves.
 */
function WorkflowMinimapComponent({ nodes, feed, nodeColor, maskColor }: WorkflowMinimapProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const svgRef = useRef<SVGSVGElement>(null);
  const maskRef = useRef<SVGPathElement>(null);

  useEffect(() => {
    const boxes = minimapNodes(nodes, nodeColor);
    const nodesBounds = boundsOf(boxes);
    let shownFrame: Box | null = null;
    let paintedFrame: Box | null = null;
    let shownTransform = "";
    let drawnMask = "";
    const update = () => {
      const view = viewedBox(feed.get());
      const frame = minimapFrame(nodesBounds, view);
      const canvas = canvasRef.current;
      if (canvas && (shownFrame === null || !sameBox(frame, shownFrame))) {
        svgRef.current?.setAttribute(
          "viewBox",
          `${frame.x} ${frame.y} ${frame.width} ${frame.height}`,
        );
        // The nodes are painted when they change (this effect runs anew)
        // or when the canvas would be scaled too far.
        let shown = paintedFrame ? shownAt(paintedFrame, frame) : null;
        if (!shown || shown.scale < 1 / LARGEST_SHOWN_SCALE || shown.scale > LARGEST_SHOWN_SCALE) {
          paint(canvas, boxes, frame);
          paintedFrame = frame;
          shown = shownAt(frame, frame);
        }
        if (shown.transform !== shownTransform) canvas.style.transform = shown.transform;
        shownTransform = shown.transform;
        shownFrame = frame;
      }
      const mask = maskPath(frame, view);
      if (mask !== drawnMask && maskRef.current) maskRef.current.setAttribute("d", mask);
      drawnMask = mask;
    };
    update();
    return feed.subscribe(update);
  }, [nodes, feed, nodeColor]);

  return (
    <Panel
      position="bottom-right"
      className="react-flow__minimap"
      style={{ margin: "1rem" }}
      data-testid="rf__minimap"
      {...canvasChrome}
    >
      <div
        className="stack-parts overflow-hidden"
        style={{ width: MINIMAP_WIDTH, height: MINIMAP_HEIGHT }}
      >
        <canvas
          ref={canvasRef}
          className="origin-top-left"
          style={{ width: MINIMAP_WIDTH, height: MINIMAP_HEIGHT }}
        />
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
            // Set here, over the graph library's style sheet.
            style={{ fill: maskColor }}
            fillRule="evenodd"
            pointerEvents="none"
          />
        </svg>
      </div>
    </Panel>
  );
}

export const WorkflowMinimap = memo(WorkflowMinimapComponent);
