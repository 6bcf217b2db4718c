import type { WorkflowEdge, WorkflowNode } from "../types";
import { deepCopy } from "./deepCopy";

export const HISTORY_LIMIT = 50;

export type CanvasSnapshot = { nodes: WorkflowNode[]; edges: WorkflowEdge[] };

export function snapshotOf(
  nodes: readonly WorkflowNode[],
  edges: readonly WorkflowEdge[],
): CanvasSnapshot {
  return { nodes: deepCopy([...nodes]), edges: deepCopy([...edges]) };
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
