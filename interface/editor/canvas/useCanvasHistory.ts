import { useCallback, useEffect, useMemo, useRef } from "react";
import { useWorkflowStore } from "../workflowStore";
import { CanvasHistoryStacks, snapshotOf, type CanvasSnapshot } from "./canvasHistory";

export type CanvasHistory = {
  /** Records the current nodes and edges (or a state captured earlier) as one undo step. */
  takeSnapshot: (captured?: CanvasSnapshot) => void;
  undo: () => void;
  redo: () => void;
  /** Forgets every step, so that nothing of one workflow is restored into another. */
  clearHistory: () => void;
  /** Set: the next batch of node or edge changes the canvas reports takes no snapshot. */
  skipNextSnapshotRef: { current: boolean };
};

function currentSnapshot(): CanvasSnapshot {
  const { nodes, edges } = useWorkflowStore.getState();
  return snapshotOf(nodes, edges);
}

function restore(snapshot: CanvasSnapshot): void {
  const { setNodes, setEdges } = useWorkflowStore.getState();
  setNodes(snapshot.nodes);
  setEdges(snapshot.edges);
}

/** Undo and redo of the open workflow's nodes and edges, kept while the canvas is shown. */
export function useCanvasHistory(): CanvasHistory {
  const stacksRef = useRef<CanvasHistoryStacks | null>(null);
  stacksRef.current ??= new CanvasHistoryStacks();
  const skipNextSnapshotRef = useRef(false);

  // The skip flag covers what the restore itself makes the graph canvas
  // report. A restore that makes it report nothing must not leave the flag
  // to swallow the undo step of the user's next edit (a deleted node without
  // edges comes in one batch), so any key or pointer press drops it.
  useEffect(() => {
    const dropSkip = () => {
      skipNextSnapshotRef.current = false;
    };
    window.addEventListener("keydown", dropSkip, true);
    window.addEventListener("pointerdown", dropSkip, true);
    return () => {
      window.removeEventListener("keydown", dropSkip, true);
      window.removeEventListener("pointerdown", dropSkip, true);
    };
  }, []);

  const takeSnapshot = useCallback((captured?: CanvasSnapshot) => {
    stacksRef.current!.push(captured ?? currentSnapshot());
  }, []);

  const undo = useCallback(() => {
    const snapshot = stacksRef.current!.undo(currentSnapshot());
    if (!snapshot) return;
    skipNextSnapshotRef.current = true;
    restore(snapshot);
  }, []);

  const redo = useCallback(() => {
    const snapshot = stacksRef.current!.redo(currentSnapshot());
    if (!snapshot) return;
    skipNextSnapshotRef.current = true;
    restore(snapshot);
  }, []);

  const clearHistory = useCallback(() => {
    stacksRef.current!.clear();
    skipNextSnapshotRef.current = false;
  }, []);

  return useMemo(
    () => ({ takeSnapshot, undo, redo, clearHistory, skipNextSnapshotRef }),
    [takeSnapshot, undo, redo, clearHistory],
  );
}
