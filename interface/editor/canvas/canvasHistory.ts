import type { WorkflowEdge, WorkflowNode } from "../types";

export const HISTORY_LIMIT = 50;

export type CanvasSnapshot = { nodes: WorkflowNode[]; edges: WorkflowEdge[] };

/**
 * The nodes and edges as they are now. The stores never change a node or an
 * edge in place (a change makes the changed ones anew), so a snapshot holds
 * the objects themselves: copying a workflow of thousands of nodes at every
 * step blocked the page for longer than the step took.
 */
export function snapshotOf(
  nodes: readonly WorkflowNode[],
  edges: readonly WorkflowEdge[],
): CanvasSnapshot {
  return { nodes: [...nodes], edges: [...edges] };
}

/** The undo and redo stacks of the canvas; snapshots hold nodes and edges, never the viewport. */
export class CanvasHistoryStacks {
  undoStack: CanvasSnapshot[] = [];
  redoStack: CanvasSnapshot[] = [];

  /** Records a state to come back to; a new step forgets what could be redone. */
  push(snapshot: CanvasSnapshot): void {
    this.undoStack.push(snapshot);
    if (this.undoStack.length > HISTORY_LIMIT)
      this.undoStack.splice(0, this.undoStack.length - HISTORY_LIMIT);
    this.redoStack = [];
  }

  /** The state to restore, with the current one kept for redo; null when there is none. */
  undo(current: CanvasSnapshot): CanvasSnapshot | null {
    const snapshot = this.undoStack.pop();
    if (!snapshot) return null;
    this.redoStack.push(current);
    return snapshot;
  }

  redo(current: CanvasSnapshot): CanvasSnapshot | null {
    const snapshot = this.redoStack.pop();
    if (!snapshot) return null;
    this.undoStack.push(current);
    return snapshot;
  }

  clear(): void {
    this.undoStack = [];
    this.redoStack = [];
  }
}
