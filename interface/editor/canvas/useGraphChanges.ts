import type { NodeChange, OnEdgesChange, OnNodesChange } from "@xyflow/react";
import { useCallback, useMemo, useRef } from "react";
import type { WorkflowEdge, WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { snapshotOf, type CanvasSnapshot } from "./canvasHistory";
import type { AutoSave } from "./useAutoSave";
import type { CanvasHistory } from "./useCanvasHistory";

export type GraphChangeHandlers = {
  onNodesChange: OnNodesChange<WorkflowNode>;
  onEdgesChange: OnEdgesChange<WorkflowEdge>;
};

/** A size the graph canvas measured on a node it drew (not one set by a resize). */
function isMeasurement(change: NodeChange<WorkflowNode>): boolean {
  return change.type === "dimensions" && !change.resizing && !change.setAttributes;
}

/**
 * Applies the graph canvas's change batches to the store, with their undo
 * steps. A batch of measurements only is no edit: the canvas measures the
 * nodes it draws as it goes (on a large workflow a few a frame for many
 * seconds after it opens), and each batch counted as an edit would put off
 * the save of the user's edits all that time. Such a batch takes no undo
 * step and leaves the undo's skip flag to the batches that follow.
 */
export function useGraphChanges(
  history: CanvasHistory,
  { markDirty, runNoEdit }: Pick<AutoSave, "markDirty" | "runNoEdit">,
): GraphChangeHandlers {
  const { takeSnapshot, skipNextSnapshotRef } = history;
  // The state before a drag, so that undoing the drag moves the nodes back.
  const beforeDragRef = useRef<CanvasSnapshot | null>(null);

  const onNodesChange = useCallback<OnNodesChange<WorkflowNode>>(
    (changes) => {
      const list = changes.toArray();
      if (list.length > 0 && list.every(isMeasurement)) {
        runNoEdit(() => useWorkflowStore.getState().setNodes((nodes) => changes.applyTo(nodes)));
        return;
      }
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
    [takeSnapshot, skipNextSnapshotRef, markDirty, runNoEdit],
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
