import type { Box } from "./viewGeometry";

/** One node as the minimap draws it: its box on the canvas and its colour. */
export type MinimapNode = Box & { color: string };

export const MINIMAP_WIDTH = 200;
export const MINIMAP_HEIGHT = 150;
/** The margin around what the minimap shows, in minimap pixels. */
const MARGIN_PX = 5;

export function boundsOf(boxes: readonly Box[]): Box | null {
  if (boxes.length === 0) return null;
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const box of boxes) {
    left = Math.min(left, box.x);
    top = Math.min(top, box.y);
    right = Math.max(right, box.x + box.width);
    bottom = Math.max(bottom, box.y + box.height);
  }
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/**
 * What the minimap shows: the nodes and the view together, centred, with a
 * margin; `scale` is canvas units a minimap pixel. The shown box has the
 * minimap's proportions plus the margin on each side.
 */
export function minimapFrame(nodes: Box | null, view: Box): Box & { scale: number } {
  const shown = nodes ? (boundsOf([nodes, view]) as Box) : view;
  const scale = Math.max(shown.width / MINIMAP_WIDTH, shown.height / MINIMAP_HEIGHT);
  const width = scale * MINIMAP_WIDTH;
  const height = scale * MINIMAP_HEIGHT;
  const margin = MARGIN_PX * scale;
  return {
    x: shown.x - (width - shown.width) / 2 - margin,
    y: shown.y - (height - shown.height) / 2 - margin,
    width: width + 2 * margin,
    height: height + 2 * margin,
    scale,
  };
}

export function sameBox(a: Box, b: Box): boolean {
  return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

/** The mask: the whole frame (and more) with the view cut out of it. */
export function maskPath(frame: Box, view: Box): string {
  const pad = frame.width;
  return (
    `M${frame.x - pad},${frame.y - pad}h${frame.width + 2 * pad}v${frame.height + 2 * pad}` +
    `h${-frame.width - 2 * pad}z M${view.x},${view.y}h${view.width}v${view.height}h${-view.width}z`
  );
}
