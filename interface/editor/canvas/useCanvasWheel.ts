import { useReactFlow } from "@xyflow/react";
import { useEffect, type RefObject } from "react";
import { useWorkflowStore } from "../workflowStore";
import { isInsideNoWheel } from "./domQueries";
import { viewportAfterWheel } from "./wheelMap";

/**
 * The wheel map of the canvas, in place of the graph canvas's own wheel zoom
 * and pan. Listened to before the graph canvas sees the event, which then
 * never does; parts of nodes marked "nowheel" keep their own scrolling.
 */
export function useCanvasWheel(
  rootRef: RefObject<HTMLElement | null>,
  markDirty: () => void,
): void {
  const { getViewport, setViewport } = useReactFlow();

  useEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    const onWheel = (event: WheelEvent) => {
      if (isInsideNoWheel(event.target)) return;
      event.preventDefault();
      event.stopPropagation();
      const bounds = root.getBoundingClientRect();
      const next = viewportAfterWheel(getViewport(), event, {
        x: event.clientX - bounds.left,
        y: event.clientY - bounds.top,
      });
      void setViewport(next);
      useWorkflowStore.getState().setViewport(next);
      markDirty();
    };
    root.addEventListener("wheel", onWheel, { capture: true, passive: false });
    return () => root.removeEventListener("wheel", onWheel, { capture: true });
  }, [rootRef, getViewport, setViewport, markDirty]);
}
