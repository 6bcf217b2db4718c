import { invoke } from "../app/invoke";
import type { CopyMediaUploadRequest, CopyMediaUploadResponse } from "../app/commands";
import type { NodeDataPatch } from "../editor/types";
import {
  extensionOfFileName,
  fileNameOfPath,
  mediaDialogFilters,
  mediaKindForExtension,
  mimeTypeForExtension,
} from "./mediaFiles";

export const FAILED_TO_UPLOAD_MEDIA = "Failed to upload media";

/** Asks for one media file in the native open dialog; its path, or anything else when none was picked. */
export function openMediaDialog(): Promise<unknown> {
  return invoke("plugin:dialog|open", {
    options: { multiple: false, directory: false, filters: mediaDialogFilters },
  });
}

/** What a failed import records: the backend's text, an error's message, else a fixed text. */
export function importErrorMessage(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return FAILED_TO_UPLOAD_MEDIA;
}

/** The copy's path from the command's reply; none when the reply holds no path. */
function copiedPath(reply: unknown): string | undefined {
  if (typeof reply !== "object" || reply === null) return undefined;
  const path = (reply as Partial<CopyMediaUploadResponse>).absolute_path;
  return typeof path === "string" && path !== "" ? path : undefined;
}

/** The node's media description before an import, put back when the import fails. */
export type MediaDescription = {
  outputType: unknown;
  fileName: unknown;
  mimeType: unknown;
};

export type ImportMediaSteps = {
  nodeId: string;
  /** The node's values when the import started. */
  previous: MediaDescription;
  openDialog: () => Promise<unknown>;
  copyIntoUploads: (req: CopyMediaUploadRequest) => Promise<CopyMediaUploadResponse>;
  updateNode: (nodeId: string, patch: NodeDataPatch) => void;
};

/**
 * Picks a file and copies it into the uploads folder, recording each state
 * in the node. A failed copy keeps the earlier media and puts back the
 * earlier kind, name and type, so the node never shows the old file as the
 * new one's kind.
 */
export async function importMedia(steps: ImportMediaSteps): Promise<void> {
  const { nodeId, previous, updateNode } = steps;
  let described = false;
  try {
    const picked = await steps.openDialog();
    if (typeof picked !== "string") return;
    const fileName = fileNameOfPath(picked);
    const extension = extensionOfFileName(fileName);
    updateNode(nodeId, {
      runState: "running",
      progress: 0,
      errorMessage: null,
      outputType: mediaKindForExtension(extension),
      fileName,
      mimeType: mimeTypeForExtension(extension),
    });
    described = true;
    const reply: unknown = await steps.copyIntoUploads({
      node_id: nodeId,
      source_path: picked,
      file_name: fileName,
    });
    const absolute_path = copiedPath(reply);
    // Without the copy's path there is nothing to show: the earlier media stays.
    if (absolute_path === undefined) throw new Error(FAILED_TO_UPLOAD_MEDIA);
    updateNode(nodeId, {
      runState: "success",
      progress: 1,
      errorMessage: null,
      mediaUrl: absolute_path,
      replicateUrl: absolute_path,
    });
  } catch (failure) {
    updateNode(nodeId, {
      runState: "error",
      errorMessage: importErrorMessage(failure),
      ...(described && previous),
    });
  }
}
