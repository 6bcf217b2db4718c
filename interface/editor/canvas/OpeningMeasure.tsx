import { useNodesStore, useReactFlowStoreApi } from "@xyflow/react";
import type { InternalNodeUpdate } from "@xyflow/system";
import { useLayoutEffect } from "react";

/**
 * While the first fit of a workflow waits, measures the nodes just drawn in
 * the pass that drew them, before the page paints. The graph canvas itself
 * measures a node only when its size observer first reports, a frame after
 * the node was painted; the opening then painted every face twice, at the
 * stored view and again at the fitted one (1,000 nodes: a frame of 300 to
 * 500 ms more). Measured here, the fit is made at once and the first frame
 * shows the fitted view. Later nodes are left to the graph canvas.
 */
export function OpeningMeasure() {
  const { optionsStore, nodesStore, viewportStore } = useReactFlowStoreApi();
  const nodes = useNodesStore((state) => state.nodes);
  useLayoutEffect(() => {
    const { domNode, fitViewQueued, updateNodeInternals } = optionsStore.getState();
    // A fit needs the pane's size, which the graph canvas reads after mounting.
    if (!fitViewQueued || !domNode || viewportStore.getState().width === 0) return;
    const { nodeLookup } = nodesStore.getState();
    const updates = new Map<string, InternalNodeUpdate>();
    for (const element of domNode.querySelectorAll<HTMLDivElement>(".react-flow__node")) {
      const id = element.getAttribute("data-id");
      const node = id === null ? undefined : nodeLookup.get(id);
      if (node && !node.hidden && node.measured.width === undefined) {
        updates.set(node.id, { id: node.id, nodeElement: element });
      }
    }
    if (updates.size > 0) updateNodeInternals(updates);
  }, [nodes, optionsStore, nodesStore, viewportStore]);
  return null;
}
