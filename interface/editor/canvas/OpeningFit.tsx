import { useNodesStore, useReactFlowStoreApi, useViewportStore } from "@xyflow/react";
import { useLayoutEffect, useRef } from "react";
import type { CanvasNode } from "./canvasNodes";
import { fitToNodes } from "./fitToNodes";
import { useOpeningFitState } from "./openingFitState";

type FlowStores = ReturnType<typeof useReactFlowStoreApi<CanvasNode>>;
type MeasureRequests = Parameters<
  ReturnType<FlowStores["optionsStore"]["getState"]>["updateNodeInternals"]
>[0];

/**
 * Measures the drawn nodes that have no size yet. Gives whether the view
 * can be fitted: every drawn node has its size, or this pass measured some.
 */
function measureDrawnNodes({ optionsStore, nodesStore }: FlowStores, domNode: Element): boolean {
  const { nodeLookup } = nodesStore.getState();
  const requests: MeasureRequests = new Map();
  for (const element of domNode.querySelectorAll<HTMLDivElement>(".react-flow__node")) {
    const id = element.getAttribute("data-id");
    const node = id === null ? undefined : nodeLookup.get(id);
    if (node && !node.hidden && node.measured.width === undefined) {
      requests.set(node.id, { id: node.id, nodeElement: element });
    }
  }
  if (requests.size === 0) return true;
  optionsStore.getState().updateNodeInternals(requests);
  const lookup = nodesStore.getState().nodeLookup;
  return [...requests.keys()].some((id) => lookup.get(id)?.measured.width !== undefined);
}

/**
 * The first fit of the view, to the nodes of the workflow the canvas opens
 * with, as the F key fits it: to everything the nodes draw and clear of
 * the floating controls. It waits for those nodes to be drawn and measured
 * and is made before the page paints them, so that the first frame shows
 * the fitted view: the nodes just drawn are measured here, in the pass that
 * drew them (the graph canvas measures a node only when its size observer
 * first reports, a frame after the node was painted, and the opening
 * painted every face twice). Later nodes are left to the graph canvas.
 * `enabled` false (the workflow opened empty) drops the fit: otherwise the
 * first node added would zoom the view onto itself.
 */
export function OpeningFit({ enabled }: { enabled: boolean }) {
  const stores = useReactFlowStoreApi<CanvasNode>();
  const nodes = useNodesStore((state) => state.nodes);
  const paneSized = useViewportStore((state) => state.width > 0);
  const done = useRef(false);

  useLayoutEffect(() => {
    // Mounted again with the fit made (React's development check), it stays made.
    useOpeningFitState.setState({ pending: !done.current });
    return () => useOpeningFitState.setState({ pending: false });
  }, []);

  useLayoutEffect(() => {
    if (done.current) return;
    if (!enabled) {
      done.current = true;
      useOpeningFitState.setState({ pending: false });
      return;
    }
    const { domNode } = stores.optionsStore.getState();
    // A fit needs the pane's size, which the graph canvas reads after mounting.
    if (!domNode || !paneSized || nodes.length === 0) return;
    if (!measureDrawnNodes(stores, domNode)) return;
    if (!fitToNodes(stores)) return;
    done.current = true;
    useOpeningFitState.setState({ pending: false });
  }, [enabled, nodes, paneSized, stores]);
  return null;
}
