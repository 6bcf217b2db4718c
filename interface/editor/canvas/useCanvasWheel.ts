import { useReactFlow } from "@xyflow/react";
import { useEffect, type RefObject } from "react";
import type { Viewport } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { isInsideNoWheel } from "./domQueries";
import { viewportAfterWheel } from "./wheelMap";

/**
 * The wheel map of the canvas, in place of the graph canvas's own wheel zoom
 * and pan. Listened to before the graph canvas sees the event, which then
 * never does; parts of nodes marked "nowheel" keep their own scrolling.
 *
 * The steps that arrive between two frames are applied together at the
 * next one: a wheel or touchpad sends several a frame when the page is
 * busy, and each view applied on its own would update the canvas, its
 * minimap and background once more for a frame that shows only the last.
 * The workflow stores the view the canvas shows once the steps stop
 * (`useStoredView`).
 */
export function useCanvasWheel(
  rootRef: RefObject<HTMLElement | null>,
  markDirty: () => void,
): void {
  const { getViewport, setViewport } = useReactFlow();

  useEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    let pending: Viewport | null = null;
    let frame = 0;
    const apply = () => {
      frame = 0;
      const next = pending;
      pending = null;
      if (!next) return;
      void setViewport(next);
      markDirty();
    };
    const onWheel = (event: WheelEvent) => {
      if (isInsideNoWheel(event.target)) return;
      event.preventDefault();
      event.stopPropagation();
      const bounds = root.getBoundingClientRect();
      pending = viewportAfterWheel(pending ?? getViewport(), event, {
        x: event.clientX - bounds.left,
        y: event.clientY - bounds.top,
      });
      if (frame === 0) frame = requestAnimationFrame(apply);
    };
    root.addEventListener("wheel", onWheel, { capture: true, passive: false });
    return () => {
      root.removeEventListener("wheel", onWheel, { capture: true });
      cancelAnimationFrame(frame);
      // A step not drawn yet still counts: the stored view is the one saved.
      if (pending) useWorkflowStore.getState().setViewport(pending);
    };
  }, [rootRef, getViewport, setViewport, markDirty]);
}
