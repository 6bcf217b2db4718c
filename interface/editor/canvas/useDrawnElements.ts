import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect, useMemo, useRef, useState } from "react";
import type { WorkflowEdge } from "../types";
import type { CanvasNode } from "./canvasNodes";
import {
  DRAWN_AHEAD_PER_PASS,
  drawnElements,
  viewMovedFar,
  type DrawnElements,
} from "./drawnElements";
import { viewBox, type Box } from "./viewGeometry";

type ViewState = { transform: [number, number, number]; width: number; height: number };

// Until the graph canvas has measured itself it fills the window, near enough
// to draw what the first frame shows.
function viewOf({ transform, width, height }: ViewState): Box {
  return viewBox(transform, width || window.innerWidth, height || window.innerHeight);
}

/**
 * The workflow's nodes and edges for the graph canvas, those away from the
 * view hidden. Worked out again when the workflow changes, the view has
 * moved by a step (the frames of a pan or zoom in between do nothing here)
 * and at each frame while the margin ahead of the view is still being drawn.
 */
export function useDrawnElements(
  nodes: readonly CanvasNode[],
  edges: readonly WorkflowEdge[],
): DrawnElements {
  const { optionsStore, viewportStore } = useReactFlowStoreApi();
  const [view, setView] = useState(() => viewOf(viewportStore.getState()));
  const viewRef = useRef(view);

  useEffect(() => {
    const follow = (state: ViewState) => {
      const next = viewOf(state);
      if (!viewMovedFar(viewRef.current, next)) return;
      viewRef.current = next;
      setView(next);
    };
    follow(viewportStore.getState());
    return viewportStore.subscribe(follow);
  }, [viewportStore]);

  // The margin ahead of the view is drawn a few nodes a frame, once the
  // first fit is done: that fit waits for every drawn node to be measured.
  const [pass, setPass] = useState(0);
  const previous = useRef<DrawnElements | undefined>(undefined);
  const drawn = useMemo(
    () => {
      const fitPending = optionsStore.getState().fitViewQueued;
      return drawnElements(
        nodes,
        edges,
        view,
        previous.current,
        fitPending ? 0 : DRAWN_AHEAD_PER_PASS,
      );
    },
    // `pass` is read by nothing: a new one asks for the next pass.
    [nodes, edges, view, pass, optionsStore],
  );
  useEffect(() => {
    previous.current = drawn;
    if (drawn.settled) return;
    const next = () => setPass((count) => count + 1);
    if (optionsStore.getState().fitViewQueued) {
      return optionsStore.subscribe((state) => {
        if (!state.fitViewQueued) next();
      });
    }
    const frame = requestAnimationFrame(next);
    return () => cancelAnimationFrame(frame);
  }, [drawn, optionsStore]);
  return drawn;
}
