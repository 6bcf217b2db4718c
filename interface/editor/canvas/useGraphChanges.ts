import type { OnEdgesChange, OnNodesChange } from "@xyflow/react";
import { useCallback, useMemo, useRef } from "react";
import type { WorkflowEdge, WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { snapshotOf, type CanvasSnapshot } from "./canvasHistory";
import type { CanvasHistory } from "./useCanvasHistory";

export type GraphChangeHandlers = {
  onNodesChange: OnNodesChange<WorkflowNode>;
  onEdgesChange: OnEdgesChange<WorkflowEdge>;
};

/** Applies the graph canvas's change batches to the store, with their undo steps. */
export function useGraphChanges(
  history: CanvasHistory,
  markDirty: () => void,
): GraphChangeHandlers {
  const { takeSnapshot, skipNextSnapshotRef } = history;
  // The state before a drag, so that undoing the drag moves the nodes back.
  const beforeDragRef = useRef<CanvasSnapshot | null>(null);

  const onNodesChange = useCallback<OnNodesChange<WorkflowNode>>(
    (changes) => {
      const list = changes.toArray();
      const skip = skipNextSnapshotRef.current;
      skipNextSnapshotRef.current = false;
      const dragMoves = list.some(
        (change) => change.type === "position" && change.dragging === true,
      );
      const dragEnds = list.some(
        (change) => change.type === "position" && change.dragging === false,
      );
      if (dragMoves && !beforeDragRef.current) {
        const { nodes, edges } = useWorkflowStore.getState();
        beforeDragRef.current = snapshotOf(nodes, edges);
      }
      if (!skip && (dragEnds || list.some((change) => change.type === "remove"))) {
        takeSnapshot(dragEnds ? (beforeDragRef.current ?? undefined) : undefined);
      }
      if (dragEnds) beforeDragRef.current = null;
      useWorkflowStore.getState().setNodes((nodes) => changes.applyTo(nodes));
      markDirty();
    },
    [takeSnapshot, skipNextSnapshotRef, markDirty],
  );

  const onEdgesChange = useCallback<OnEdgesChange<WorkflowEdge>>(
    (changes) => {
      const skip = skipNextSnapshotRef.current;
      skipNextSnapshotRef.current = false;
      if (!skip && changes.getByType("remove").length > 0) takeSnapshot();
      useWorkflowStore.getState().setEdges((edges) => changes.applyTo(edges));
      markDirty();
    },
    [takeSnapshot, skipNextSnapshotRef, markDirty],
  );

  return useMemo(() => ({ onNodesChange, onEdgesChange }), [onNodesChange, onEdgesChange]);
}
