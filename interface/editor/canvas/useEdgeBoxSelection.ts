import { useEffect, type RefObject } from "react";
import { useWorkflowStore } from "../workflowStore";
import { edgeIdsInBox, isTinyBox, withEdgesSelected } from "./edgeBoxSelection";

const SELECTION_BOX = ".react-flow__selection";
// The main path of each drawn edge carries the edge's id.
const EDGE_PATHS = ".react-flow__edge path[id]";

/**
 * While the canvas's selection box is drawn, the edges it overlaps are
 * selected too (the graph canvas itself only selects nodes with it).
 */
export function useEdgeBoxSelection(
  rootRef: RefObject<HTMLElement | null>,
  panMode: boolean,
): void {
  useEffect(() => {
    const root = rootRef.current;
    if (!root || panMode) return;
    let frame: number | null = null;

    const step = () => {
      frame = null;
      const box = root.querySelector(SELECTION_BOX);
      if (!box) return;
      const boxRect = box.getBoundingClientRect();
      if (!isTinyBox(boxRect)) {
        const paths = Array.from(root.querySelectorAll<SVGPathElement>(EDGE_PATHS), (path) => ({
          id: path.id,
          rect: path.getBoundingClientRect(),
        }));
        const ids = edgeIdsInBox(boxRect, paths);
        if (ids.size > 0) {
          const { edges, setEdges } = useWorkflowStore.getState();
          const next = withEdgesSelected(edges, ids);
          if (next !== edges) setEdges(next);
        }
      }
      frame = requestAnimationFrame(step);
    };

    const watch = () => {
      if (frame === null && root.querySelector(SELECTION_BOX)) frame = requestAnimationFrame(step);
    };
    const observer = new MutationObserver(watch);
    observer.observe(root, { childList: true, subtree: true });
    watch();
    return () => {
      observer.disconnect();
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [rootRef, panMode]);
}
