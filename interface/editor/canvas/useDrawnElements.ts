import { useNodesInitialized } from "@xyflow/react";
import { useEffect, useMemo, useRef, useState } from "react";
import type { FaceDetail } from "../../nodes/overview/faceDetail";
import type { WorkflowEdge } from "../types";
import type { CanvasNode } from "./canvasNodes";
import {
  DRAWN_AHEAD_PER_PASS,
  OVERVIEW_DRAWN_AHEAD_PER_PASS,
  drawnElements,
  viewMovedFar,
  type DrawnElements,
} from "./drawnElements";
import { viewedBox, type CanvasView, type ViewFeed } from "./viewFeed";

/**
 * The workflow's nodes and edges for the graph canvas, those away from the
 * view hidden. Worked out again when the workflow changes, the view has
 * moved by a step (the frames of a pan or zoom in between do nothing here),
 * the faces' detail changes, and at each frame while the margin ahead of
 * the view is still being drawn.
 *
 * When the faces become whole again, what is drawn starts afresh from the
 * view: the overview faces kept around it would otherwise all be built
 * whole in one frame, where only the view's are needed at once.
 */
export function useDrawnElements(
  nodes: readonly CanvasNode[],
  edges: readonly WorkflowEdge[],
  feed: ViewFeed,
  detail: FaceDetail,
): DrawnElements {
  const [view, setView] = useState(() => viewedBox(feed.get()));
  const viewRef = useRef(view);

  useEffect(() => {
    const follow = (state: CanvasView) => {
      const next = viewedBox(state);
      if (!viewMovedFar(viewRef.current, next)) return;
      viewRef.current = next;
      setView(next);
    };
    follow(feed.get());
    return feed.subscribe(follow);
  }, [feed]);

  // The margin ahead of the view is drawn a few nodes a frame, once the
  // nodes first drawn have been measured: the first fit of the view waits
  // for every drawn node to be, and margin nodes drawn before it would be
  // drawn at the view it leaves.
  const measured = useNodesInitialized();
  const [opened, setOpened] = useState(measured);
  if (measured && !opened) setOpened(true);

  const [pass, setPass] = useState(0);
  const previous = useRef<{ drawn: DrawnElements; detail: FaceDetail } | undefined>(undefined);
  const drawn = useMemo(
    () => {
      const last = previous.current;
      const afresh = last?.detail === "overview" && detail === "whole";
      return drawnElements(
        nodes,
        edges,
        view,
        afresh ? undefined : last?.drawn,
        opened ? (detail === "overview" ? OVERVIEW_DRAWN_AHEAD_PER_PASS : DRAWN_AHEAD_PER_PASS) : 0,
      );
    },
    // `pass` is read by nothing: a new one asks for the next pass.
    [nodes, edges, view, pass, opened, detail],
  );
  useEffect(() => {
    previous.current = { drawn, detail };
    // Until the first nodes are measured, `opened` changing renders again.
    if (drawn.settled || !opened) return;
    const frame = requestAnimationFrame(() => setPass((count) => count + 1));
    return () => cancelAnimationFrame(frame);
  }, [drawn, detail, opened]);
  return drawn;
}
