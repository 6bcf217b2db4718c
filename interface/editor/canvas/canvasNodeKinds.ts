import { generationNodeKinds } from "../../models/nodeKinds";
import type { WorkflowNodeKind } from "../types";

/** The node kinds the canvas can create, in the order of the node catalogue. */
export const canvasNodeKinds: readonly WorkflowNodeKind[] = [
  ...generationNodeKinds,
  "MediaUploadNode",
];

export function isCanvasNodeKind(value: unknown): value is WorkflowNodeKind {
  return typeof value === "string" && (canvasNodeKinds as readonly string[]).includes(value);
}
