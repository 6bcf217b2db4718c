import { useReactFlowStoreApi, type InternalNode } from "@xyflow/react";
import { useCallback } from "react";
import { useSettingsStore } from "../../app/settingsStore";
import { effectiveUiScale } from "../../app/uiScale";
import { faceReach, type FaceReach, type TextMeasure } from "../../nodes/faceReach";
import { CANVAS_CHROME_SELECTOR } from "../chrome/canvasChrome";
import { drawnBox, viewportToFit, type MeasuredParts, type Rect } from "./canvasFit";
import type { CanvasNode } from "./canvasNodes";
import { boundsOf } from "./minimapGeometry";
import type { Box } from "./viewGeometry";

type FlowStores = ReturnType<typeof useReactFlowStoreApi<CanvasNode>>;

let pageMeasure: TextMeasure | undefined;

/**
 * Widths of texts in the page's own font, by a 2D canvas; where the page
 * has none (jsdom), 0.6 of the font size a character.
 */
function textMeasure(): TextMeasure {
  if (pageMeasure) return pageMeasure;
  const context = document.createElement("canvas").getContext("2d");
  const family = getComputedStyle(document.body).fontFamily || "sans-serif";
  const widths = new Map<string, number>();
  pageMeasure = (text, { size, weight }) => {
    const key = `${weight} ${size} ${text}`;
    let measured = widths.get(key);
    if (measured === undefined) {
      if (context) {
        context.font = `${weight} ${size}px ${family}`;
        measured = context.measureText(text).width;
      } else {
        measured = text.length * size * 0.6;
      }
      widths.set(key, measured);
    }
    return measured;
  };
  return pageMeasure;
}

// A node handed to the canvas is made once per node of the store, so its
// face's reach is worked out once for it.
const knownReaches = new WeakMap<object, FaceReach>();

function knownReach(node: CanvasNode): FaceReach {
  let reach = knownReaches.get(node);
  if (!reach) {
    reach = faceReach(node, textMeasure());
    knownReaches.set(node, reach);
  }
  return reach;
}

function shownRect(part: Element | null): DOMRect | null {
  if (!part) return null;
  const rect = part.getBoundingClientRect();
  return rect.width > 0 && rect.height > 0 ? rect : null;
}

/**
 * The parts of a drawn node's face that show, measured, in canvas units.
 * A node adds its header (and its panel) when it is first selected or
 * under the pointer, and its labels show only then: a node without a header
 * shows none of them, and is not laid out to find that out.
 */
function measuredParts(element: Element, zoom: number): MeasuredParts | undefined {
  const headerPart = element.querySelector("[data-node-header]");
  if (!headerPart) return undefined;
  const frame = element.getBoundingClientRect();
  const parts: MeasuredParts = {};
  const header = shownRect(headerPart);
  if (header) parts.header = (frame.top - header.top) / zoom;
  const controls = shownRect(element.querySelector("[data-node-controls]"));
  if (controls) parts.controls = (controls.bottom - frame.bottom) / zoom;
  const labels = shownRect(element.querySelector("[data-port-labels]"));
  if (labels) {
    parts.labels = {
      left: (frame.left - labels.left) / zoom,
      bottom: (labels.bottom - frame.top) / zoom,
    };
  }
  return parts;
}

/** The box of everything the nodes draw, in canvas coordinates; null without nodes. */
function nodesExtent(
  nodeLookup: Map<string, InternalNode<CanvasNode>>,
  domNode: Element,
  zoom: number,
): Box | null {
  const drawn = new Map<string, Element>();
  for (const element of domNode.querySelectorAll(".react-flow__node")) {
    const id = element.getAttribute("data-id");
    if (id !== null) drawn.set(id, element);
  }
  const scale = effectiveUiScale(useSettingsStore.getState().uiScale);
  const boxes: Box[] = [];
  for (const node of nodeLookup.values()) {
    const width = node.measured.width ?? node.width ?? node.initialWidth ?? 0;
    const height = node.measured.height ?? node.height ?? node.initialHeight ?? 0;
    const { x, y } = node.internals.positionAbsolute;
    const element = node.hidden ? undefined : drawn.get(node.id);
    const measured = element ? measuredParts(element, zoom) : undefined;
    boxes.push(
      drawnBox({ x, y, width, height }, knownReach(node.internals.userNode), scale, measured),
    );
  }
  return boundsOf(boxes);
}

/** The floating controls shown over the canvas, in its element's pixels. */
function chromeRects(domNode: Element): Rect[] {
  const pane = domNode.getBoundingClientRect();
  const rects: Rect[] = [];
  for (const element of document.querySelectorAll(CANVAS_CHROME_SELECTOR)) {
    const r = element.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    rects.push({
      left: r.left - pane.left,
      top: r.top - pane.top,
      right: r.right - pane.left,
      bottom: r.bottom - pane.top,
    });
  }
  return rects;
}

/**
 * Fits the view to everything the nodes draw (hidden ones too), kept clear
 * of the controls floating over the canvas, at once. Gives whether it did:
 * without nodes, or before the canvas has its size, it does nothing.
 */
export function fitToNodes({ optionsStore, nodesStore, viewportStore }: FlowStores): boolean {
  const { panZoom, domNode, minZoom, maxZoom } = optionsStore.getState();
  const { width, height, transform } = viewportStore.getState();
  if (!panZoom || !domNode || width === 0 || height === 0) return false;
  const extent = nodesExtent(nodesStore.getState().nodeLookup, domNode, transform[2]);
  if (!extent) return false;
  const view = { left: 0, top: 0, right: width, bottom: height };
  const viewport = viewportToFit(extent, view, chromeRects(domNode), { minZoom, maxZoom });
  void panZoom.setViewport(viewport, { duration: 0 });
  return true;
}

/** The F key's and the toolbar's fit of the view to the nodes. */
export function useFitToNodes(): () => void {
  const stores = useReactFlowStoreApi<CanvasNode>();
  return useCallback(() => void fitToNodes(stores), [stores]);
}
