import { isModalLayerOpen } from "../../app/ui/modal-layer";
import { nodeCatalogue } from "../chrome/nodeCatalogue";
import { isTextEntryTarget } from "./domQueries";
import type { WorkflowNodeKind } from "../types";

export type CanvasKeyAction =
  | { type: "panStart" }
  | { type: "undo" }
  | { type: "redo" }
  | { type: "selectAll" }
  | { type: "duplicate" }
  | { type: "fitView" }
  | { type: "addNode"; kind: WorkflowNodeKind };

export type CanvasKey = Pick<
  KeyboardEvent,
  "key" | "code" | "repeat" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey"
>;

// The letters the add-node panel shows on its rows.
const nodeShortcuts: Partial<Record<string, WorkflowNodeKind>> = Object.fromEntries(
  nodeCatalogue.map((entry) => [entry.shortcut.toLowerCase(), entry.type]),
);

/** What a key press on the canvas does; null for nothing. The first matching row wins. */
export function canvasKeyAction(event: CanvasKey): CanvasKeyAction | null {
  const command = event.ctrlKey || event.metaKey;
  if (event.code === "Space" && !event.repeat) return { type: "panStart" };
  if (command) {
    if (event.key === "z" && !event.shiftKey) return { type: "undo" };
    if ((event.key === "Z" && event.shiftKey) || event.key === "y") return { type: "redo" };
    if (event.key === "a") return { type: "selectAll" };
    if (event.key === "d" || event.key === "D") return { type: "duplicate" };
    return null;
  }
  if (event.altKey) return null;
  if (event.key === "f" || event.key === "F") return { type: "fitView" };
  const kind = nodeShortcuts[event.key.toLowerCase()];
  return kind && event.key.length === 1 ? { type: "addNode", kind } : null;
}

/** The actions whose key's own default (browser undo, select-all, bookmark) is suppressed. */
export function preventsDefault(action: CanvasKeyAction): boolean {
  return (
    action.type === "undo" ||
    action.type === "redo" ||
    action.type === "selectAll" ||
    action.type === "duplicate"
  );
}

/** Whether the canvas leaves a key press alone: typed into a field, or pressed while a modal layer is open. */
export function ignoresCanvasKey(event: Pick<KeyboardEvent, "target">, doc: Document): boolean {
  return isTextEntryTarget(event.target) || isModalLayerOpen(doc);
}
