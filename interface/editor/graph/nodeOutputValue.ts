import { readKind, readString } from "./nodeData";

/** What a downstream node receives from a node, or null. */
export function nodeOutputValue(data: unknown): string | null {
  const kind = readKind(data);
  if (kind === null) return null;
  const d = data as Record<string, unknown>;
  switch (kind) {
    case "ImageNode":
    case "AudioNode":
      return readString(d, "lastOutputUrl");
    case "VideoNode":
      return readString(d, "lastOutputUrl") ?? readString(d, "sourcePath");
    case "TextNode":
      return readString(d, "text");
    case "MediaUploadNode":
      return readString(d, "replicateUrl") ?? readString(d, "mediaUrl");
    default:
      return null;
  }
}
