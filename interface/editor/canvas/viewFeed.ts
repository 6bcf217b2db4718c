import type { Viewport } from "../types";
import { viewBox, type Box } from "./viewGeometry";

/** The canvas's view: its viewport, and the size of the canvas element in CSS px (0 until known). */
export type CanvasView = Viewport & { width: number; height: number };

type Listener = (view: CanvasView, previous: CanvasView) => void;

/**
 * The canvas's view for whoever follows it outside of rendering: what is
 * drawn near the view, the faces' detail, the minimap's mask, the motion
 * mark. One component inside the graph canvas feeds it the viewport at
 * every change (`ViewFeeder`), and the canvas element's size when it
 * changes; listeners run at once, so that nothing renders at every frame
 * of a pan or zoom unless it must.
 */
export type ViewFeed = {
  get: () => CanvasView;
  subscribe: (listener: Listener) => () => void;
  setViewport: (viewport: Viewport) => void;
  setSize: (width: number, height: number) => void;
};

export function createViewFeed(initial: Viewport): ViewFeed {
  let view: CanvasView = { x: initial.x, y: initial.y, zoom: initial.zoom, width: 0, height: 0 };
  const listeners = new Set<Listener>();
  const change = (next: CanvasView) => {
    const previous = view;
    view = next;
    for (const listener of [...listeners]) listener(view, previous);
  };
  return {
    get: () => view,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setViewport: ({ x, y, zoom }) => {
      if (x !== view.x || y !== view.y || zoom !== view.zoom) change({ ...view, x, y, zoom });
    },
    setSize: (width, height) => {
      if (width !== view.width || height !== view.height) change({ ...view, width, height });
    },
  };
}

/** Whether two views show the canvas at the same place and zoom (whatever their sizes). */
export function sameViewport(a: Viewport, b: Viewport): boolean {
  return a.x === b.x && a.y === b.y && a.zoom === b.zoom;
}

/**
 * The part of the canvas in the window, in canvas coordinates. Until the
 * canvas element has been measured it is taken to fill the window, near
 * enough to draw what the first frame shows.
 */
export function viewedBox(view: CanvasView): Box {
  return viewBox(
    [view.x, view.y, view.zoom],
    view.width || window.innerWidth,
    view.height || window.innerHeight,
  );
}
