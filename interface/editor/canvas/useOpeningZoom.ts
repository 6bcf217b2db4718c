import { useReactFlowStoreApi } from "@xyflow/react";
import { useEffect } from "react";
import { useWorkflowStore } from "../workflowStore";

/**
 * Hands `show` the zoom of the view while a workflow opens, from the first
 * frame on: the view starts at the stored viewport, takes the viewport of
 * the workflow loaded into the canvas and, when the canvas first opens, is
 * fitted to the nodes. The opening is over once no fit is pending and the
 * workflow store holds the zoom in view (the canvas writes every settled
 * view back); zooms after that (wheel, pinch, the F key) are not handed on.
 * Each workflow loaded opens anew.
 */
export function useOpeningZoom(show: (zoom: number) => void): void {
  const { optionsStore, viewportStore } = useReactFlowStoreApi();

  useEffect(() => {
    let opening = true;
    const follow = () => {
      if (!opening) return;
      const zoom = viewportStore.getState().transform[2];
      show(zoom);
      const fitPending = optionsStore.getState().fitViewQueued;
      if (!fitPending && useWorkflowStore.getState().viewport.zoom === zoom) opening = false;
    };
    const stops = [
      viewportStore.subscribe(follow),
      optionsStore.subscribe(follow),
      useWorkflowStore.subscribe((state, previous) => {
        if (state.id !== previous.id) opening = true;
        follow();
      }),
    ];
    follow();
    return () => stops.forEach((stop) => stop());
  }, [optionsStore, viewportStore, show]);
}
