import type { NodeOutputType } from "../types";
import { readKind } from "./nodeData";

const mediaUploadTypes: readonly string[] = ["image", "video", "text", "audio"];

/** The type of what a node delivers; "media" when it is not known. */
export function nodeOutputType(data: unknown): NodeOutputType {
  switch (readKind(data)) {
    case "ImageNode":
      return "image";
    case "VideoNode":
      return "video";
    case "TextNode":
      return "text";
    case "AudioNode":
      return "audio";
    case "MediaUploadNode": {
      const type = (data as Record<string, unknown>).outputType;
      return typeof type === "string" && mediaUploadTypes.includes(type)
        ? (type as NodeOutputType)
        : "media";
    }
    default:
      return "media";
  }
}
