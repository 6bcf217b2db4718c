import { useEffect } from "react";
import { sameViewport, type ViewFeed } from "./viewFeed";

/** Class on the document root while the canvas view pans or zooms. */
export const VIEW_MOVING_CLASS = "canvas-view-moving";
/** How long after the last change of the view it counts as still. */
export const VIEW_SETTLE_MS = 150;

/**
 * Marks the document while the view moves, whatever moves it (wheel, drag,
 * pinch, toolbar, a stored viewport), so the stylesheet can leave out what
 * would have to be redrawn on every frame of the motion.
 */
export function ViewMotionMarker({ feed }: { feed: ViewFeed }) {
  useEffect(() => {
    const root = document.documentElement;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const unsubscribe = feed.subscribe((view, previous) => {
      if (sameViewport(view, previous)) return;
      root.classList.add(VIEW_MOVING_CLASS);
      clearTimeout(timer);
      timer = setTimeout(() => root.classList.remove(VIEW_MOVING_CLASS), VIEW_SETTLE_MS);
    });
    return () => {
      unsubscribe();
      clearTimeout(timer);
      root.classList.remove(VIEW_MOVING_CLASS);
    };
  }, [feed]);
  return null;
}
