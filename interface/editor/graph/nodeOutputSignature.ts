import { readKind, readString } from "./nodeData";
import { stableStringify } from "./stableStringify";

/**
 * A text that changes exactly when what the node would deliver changes, or
 * null for a kind that delivers nothing.
 */
export function nodeOutputSignature(data: unknown): string | null {
  const kind = readKind(data);
  if (kind === null) return null;
  const d = data as Record<string, unknown>;
  switch (kind) {
    case "ImageNode":
    case "AudioNode":
      return stableStringify({ kind, out: d.lastOutputUrl });
    case "TextNode":
      return stableStringify({ kind, out: d.text });
    case "VideoNode":
      return stableStringify({
        kind,
        out: readString(d, "lastOutputUrl") ?? readString(d, "sourcePath"),
      });
    case "MediaUploadNode":
      return stableStringify({
        kind,
        out: readString(d, "replicateUrl") ?? readString(d, "mediaUrl"),
        type: d.outputType,
      });
    default:
      return null;
  }
}
