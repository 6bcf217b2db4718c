import type { FaceReach } from "../../nodes/faceReach";
import type { Viewport } from "../types";
import type { Box } from "./viewGeometry";

/** A rectangle of the canvas element, in its own pixels. */
export type Rect = { left: number; top: number; right: number; bottom: number };

/**
 * A fit's margin: the nodes' extent and a fifth of it more fill the area
 * the floating controls leave free, on the axis that limits the zoom, so a
 * twelfth of that area stays free on each of its sides (more on the other
 * axis).
 */
export const FIT_MARGIN = 0.2;

/** The parts of a drawn node's face as measured, in canvas units (those not shown left out). */
export type MeasuredParts = {
  header?: number;
  controls?: number;
  labels?: { left: number; bottom: number };
};

/**
 * The box of everything a node draws, in canvas coordinates: its own box,
 * the header above it, the controls panel below it, its handles and port
 * labels beside it. `known` is the face's reach at the default interface
 * scale; a part that is drawn counts as measured (the header no less than
 * its known height, which it has once it has faded in).
 */
export function drawnBox(
  box: Box,
  known: FaceReach,
  scale: number,
  measured: MeasuredParts = {},
): Box {
  const header = Math.max(known.header * scale, measured.header ?? 0);
  const controls = measured.controls ?? known.controls * scale;
  const labels =
    measured.labels ??
    (known.labels && { left: known.labels.left * scale, bottom: known.labels.bottom * scale });
  const left = box.x - Math.max(known.handles.left * scale, labels?.left ?? 0);
  const top = box.y - header;
  const right = box.x + box.width + known.handles.right * scale;
  const bottom = Math.max(
    box.y + box.height + controls,
    box.y + (labels?.bottom ?? 0),
    box.y + known.handles.bottom * scale,
  );
  return { x: left, y: top, width: right - left, height: bottom - top };
}

function width(rect: Rect): number {
  return rect.right - rect.left;
}

function height(rect: Rect): number {
  return rect.bottom - rect.top;
}

function overlaps(a: Rect, b: Rect): boolean {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/**
 * The rectangles of the view that no floating control covers, each as
 * large as it can be made by moving its sides in, one control after the
 * other: every control is left above, below, left or right of it.
 */
export function freeAreas(view: Rect, chrome: readonly Rect[]): Rect[] {
  const carve = (area: Rect, index: number): Rect[] => {
    const control = chrome[index];
    if (!control) return [area];
    if (!overlaps(area, control)) return carve(area, index + 1);
    return [
      { ...area, top: control.bottom },
      { ...area, bottom: control.top },
      { ...area, left: control.right },
      { ...area, right: control.left },
    ]
      .filter((side) => width(side) > 0 && height(side) > 0)
      .flatMap((side) => carve(side, index + 1));
  };
  return carve(view, 0);
}

/**
 * The viewport that shows `box` (canvas coordinates) whole, with the fit's
 * margin, in the free area of the view where it can be shown largest,
 * centred there; the zoom kept within the canvas's limits. With the view
 * all covered, the whole view counts as free.
 */
export function viewportToFit(
  box: Box,
  view: Rect,
  chrome: readonly Rect[],
  limits: { minZoom: number; maxZoom: number },
): Viewport {
  const zoomIn = (area: Rect) =>
    Math.min(
      limits.maxZoom,
      Math.max(
        limits.minZoom,
        Math.min(
          width(area) / (box.width * (1 + FIT_MARGIN)),
          height(area) / (box.height * (1 + FIT_MARGIN)),
        ),
      ),
    );
  let best = view;
  let bestZoom = -Infinity;
  const areas = freeAreas(view, chrome);
  for (const area of areas.length > 0 ? areas : [view]) {
    const zoom = zoomIn(area);
    // Of areas that show the nodes as large, the largest.
    const larger = width(area) * height(area) > width(best) * height(best);
    if (zoom > bestZoom + 1e-9 || (Math.abs(zoom - bestZoom) <= 1e-9 && larger)) {
      best = area;
      bestZoom = zoom;
    }
  }
  return {
    x: (best.left + best.right) / 2 - (box.x + box.width / 2) * bestZoom,
    y: (best.top + best.bottom) / 2 - (box.y + box.height / 2) * bestZoom,
    zoom: bestZoom,
  };
}
