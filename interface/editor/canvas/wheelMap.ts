import type { Viewport } from "../types";
import { MAX_ZOOM, MIN_ZOOM } from "./zoomLimits";

export type CanvasWheel = Pick<
  WheelEvent,
  "deltaX" | "deltaY" | "ctrlKey" | "metaKey" | "shiftKey"
>;

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/**
 * The viewport after one wheel step over the canvas. With Cmd/Ctrl it zooms
 * about the pointer (given relative to the canvas element), keeping the
 * canvas point under it in place; with Shift it pans sideways; otherwise it
 * pans up and down.
 */
export function viewportAfterWheel(
  viewport: Viewport,
  wheel: CanvasWheel,
  pointer: { x: number; y: number },
): Viewport {
  const { x, y, zoom } = viewport;
  if (wheel.ctrlKey || wheel.metaKey) {
    const factor = wheel.deltaY > 0 ? 0.9 : 1.1;
    const next = clamp(zoom * factor, MIN_ZOOM, MAX_ZOOM);
    const scale = next / zoom;
    return {
      x: pointer.x - (pointer.x - x) * scale,
      y: pointer.y - (pointer.y - y) * scale,
      zoom: next,
    };
  }
  if (wheel.shiftKey) {
    // Some systems turn a Shift+wheel into a sideways scroll with no vertical delta.
    const delta = wheel.deltaY !== 0 ? wheel.deltaY : wheel.deltaX;
    return { x: x - delta, y, zoom };
  }
  return { x, y: y - wheel.deltaY, zoom };
}
