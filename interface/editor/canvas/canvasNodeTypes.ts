import type { NodeTypes } from "@xyflow/react";
import type { WorkflowNodeKind } from "../types";
import { MediaUploadNode } from "../../media/MediaUploadNode";
import { AudioNode } from "../../nodes/audio/AudioNode";
import { ImageNode } from "../../nodes/image/ImageNode";
import { TextNode } from "../../nodes/text/TextNode";
import { VideoNode } from "../../nodes/video/VideoNode";

/** The component of each node type; a node's `type` equals its data's `kind`. */
export const canvasNodeTypes: Record<WorkflowNodeKind, NodeTypes[string]> = {
  ImageNode,
  VideoNode,
  TextNode,
  AudioNode,
  MediaUploadNode,
};
