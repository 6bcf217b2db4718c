import { useReactFlow, type OnMoveEnd } from "@xyflow/react";
import { useCallback, useLayoutEffect, useRef } from "react";
import type { Viewport } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { sameViewport } from "./viewFeed";

/** A view set by the page (the wheel's steps, a fit, a zoom button) is stored once none has come for this long. */
export const VIEW_STORED_AFTER_MS = 150;

type Unstored = { view: Viewport; workflowId: string };

/** What stores the view each canvas still holds back. */
const waitingViews = new Set<() => void>();

/**
 * Stores the view a canvas still holds back (see `useStoredView`), so that
 * a save made now (a switch of project, leaving the canvas, quitting, the
 * page going) writes the view shown.
 */
export function storeWaitingView(): void {
  for (const store of [...waitingViews]) store();
}

/**
 * The canvas's handler for the end of a change of its view, which stores
 * the view in the workflow (and marks it unsaved). A drag's end stores it
 * at once; a view the page set itself (a step of the wheel, a fit, a zoom
 * button) once the changes stop: the wheel sets one at every frame, and
 * each stored would run every reader of the workflow (each edge's, each
 * node's) at every frame. A view still waiting is stored by any save
 * (`storeWaitingView`) and when the canvas goes; it is dropped when another
 * workflow has opened meanwhile, or the canvas has moved on to another
 * view, which is stored in its turn.
 */
export function useStoredView(markDirty: () => void): OnMoveEnd {
  const { getViewport } = useReactFlow();
  const unstored = useRef<Unstored | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const store = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
    const waiting = unstored.current;
    unstored.current = null;
    if (!waiting) return;
    const workflow = useWorkflowStore.getState();
    if (waiting.workflowId !== workflow.id || !sameViewport(waiting.view, getViewport())) return;
    if (!sameViewport(waiting.view, workflow.viewport)) workflow.setViewport(waiting.view);
  }, [getViewport]);

  // A layout effect's cleanup: it runs before the save that leaving the canvas makes.
  useLayoutEffect(() => {
    waitingViews.add(store);
    return () => {
      waitingViews.delete(store);
      store();
    };
  }, [store]);

  return useCallback<OnMoveEnd>(
    (event, { x, y, zoom }) => {
      const workflow = useWorkflowStore.getState();
      const view = { x, y, zoom };
      const moved = !sameViewport(unstored.current?.view ?? workflow.viewport, view);
      if (moved) {
        unstored.current = { view, workflowId: workflow.id };
        clearTimeout(timer.current);
        if (event) store();
        else timer.current = setTimeout(store, VIEW_STORED_AFTER_MS);
      }
      if (moved || event) markDirty();
    },
    [markDirty, store],
  );
}
