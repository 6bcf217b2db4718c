import { useReactFlowStoreApi } from "@xyflow/react";
import { useLayoutEffect } from "react";
import type { CanvasNode } from "./canvasNodes";
import { fitToNodes } from "./fitToNodes";

/**
 * The graph canvas's own fit, asked for when the canvas first opens, is
 * kept pending until the nodes it opens with are measured, and then fits
 * nothing (`libraryFitOptions`): at that moment, before the page paints,
 * the view is fitted here as the F key fits it, to everything the nodes
 * draw and clear of the floating controls.
 */
export const libraryFitOptions = { nodes: [] };

export function OpeningFit() {
  const stores = useReactFlowStoreApi<CanvasNode>();
  useLayoutEffect(
    () =>
      stores.optionsStore.subscribe((state, previous) => {
        if (previous.fitViewQueued && !state.fitViewQueued) fitToNodes(stores);
      }),
    [stores],
  );
  return null;
}
