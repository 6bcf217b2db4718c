import type { NodeDataPatch } from "../editor/types";

export const MEDIA_MUST_BE_REUPLOADED = "Media must be re-uploaded";

/** A "blob:" URL lived only in the page that made it; a stored one points at nothing. */
export function isStaleMedia(mediaUrl: unknown): boolean {
  return typeof mediaUrl === "string" && mediaUrl.startsWith("blob:");
}

/** What a node with stale media is set back to. */
export const staleMediaReset: NodeDataPatch = {
  runState: "idle",
  progress: 0,
  mediaUrl: null,
  replicateUrl: null,
  fileName: "",
  mimeType: "",
  errorMessage: MEDIA_MUST_BE_REUPLOADED,
};
