import type { GenerationNodeData } from "../../editor/types";
import { readKind } from "../../editor/graph/nodeData";
import { isGenerationNodeKind } from "../../models/nodeKinds";

/** Image, video, text and audio nodes: the nodes that run a model. */
export function isGenerationNodeData(data: unknown): data is GenerationNodeData {
  return isGenerationNodeKind(readKind(data));
}
