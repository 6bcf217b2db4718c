export const MIN_LIGHTBOX_ZOOM = 0.25;
export const MAX_LIGHTBOX_ZOOM = 5;

/** The zoom after one wheel step: down (positive delta) shrinks by 0.9, else grows by 1.1. */
export function zoomAfterWheel(zoom: number, deltaY: number): number {
  const next = zoom * (deltaY > 0 ? 0.9 : 1.1);
  return Math.min(MAX_LIGHTBOX_ZOOM, Math.max(MIN_LIGHTBOX_ZOOM, next));
}

/** The zoom as the viewer's pill shows it: a whole percentage. */
export function zoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}
