import type { XYPosition } from "@xyflow/react";
import type { GenerationNodeKind, WorkflowNode, WorkflowNodeKind } from "../types";
import { defaultNodeData } from "./defaultNodeData";
import { idsOf, uniqueTimedId } from "./timedIds";

/** A new node of the kind at the canvas point: id "<kind>-<time>", the kind's default data. */
export function createCanvasNode(
  kind: WorkflowNodeKind,
  position: XYPosition,
  now: number,
  existing: readonly WorkflowNode[],
): WorkflowNode {
  return {
    id: uniqueTimedId(kind, now, idsOf(existing)),
    type: kind,
    position: { x: position.x, y: position.y },
    data: defaultNodeData(kind),
  };
}

/** The generator kind that shows a model of this output type. */
export function nodeKindForOutputType(outputType: unknown): GenerationNodeKind {
  switch (outputType) {
    case "video":
      return "VideoNode";
    case "text":
      return "TextNode";
    case "audio":
      return "AudioNode";
    default:
      return "ImageNode";
  }
}
