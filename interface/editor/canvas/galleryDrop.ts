import { checkLocalUploadPath } from "../../nodes/fal/localFile";
import type { NodeDataPatch } from "../types";
import { mimeTypeForPath } from "./mimeTypeForPath";

export const GALLERY_DRAG_TYPE = "application/vellarion-generation";
export const GALLERY_TEXT_PREFIX = "vellarion-generation:";

/** The part of a dragged gallery record that the canvas uses. */
export type GalleryDropRecord = {
  id?: unknown;
  mediaType?: unknown;
  filePath: string;
  [key: string]: unknown;
};

function parseRecord(text: string): GalleryDropRecord | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  // Anything but a record with a file path carries nothing the canvas can place.
  if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
  const filePath = (value as { filePath?: unknown }).filePath;
  return typeof filePath === "string" && filePath !== "" ? (value as GalleryDropRecord) : null;
}

/** The gallery record a drop carries: its own data type first, else the prefixed text. */
export function readGalleryDrop(
  data: Pick<DataTransfer, "getData"> | null,
): GalleryDropRecord | null {
  if (!data) return null;
  const json = data.getData(GALLERY_DRAG_TYPE);
  if (json !== "") return parseRecord(json);
  const text = data.getData("text/plain");
  return text.startsWith(GALLERY_TEXT_PREFIX)
    ? parseRecord(text.slice(GALLERY_TEXT_PREFIX.length))
    : null;
}

function fileNameOf(path: string): string {
  return path.split(/[/\\]/).pop() ?? "";
}

/** The data a media-upload node gets for a dropped record; null for a text record. */
export function galleryDropNodePatch(record: GalleryDropRecord): NodeDataPatch | null {
  if (record.mediaType === "text") return null;
  const mediaKind =
    record.mediaType === "video" || record.mediaType === "audio" ? record.mediaType : "image";
  return {
    runState: "success",
    progress: 1,
    errorMessage: null,
    outputType: mediaKind,
    fileName: fileNameOf(record.filePath),
    mimeType: mimeTypeForPath(record.filePath, mediaKind),
    mediaUrl: record.filePath,
    replicateUrl: record.filePath,
  };
}

/**
 * Whether a dropped record's file may become a media node: an existing file
 * under Documents, where the output folder lies. Any program can start a drag
 * with this payload, so the path is not taken on trust; the media server,
 * which serves files there only and resolves links and ".." first, is asked
 * for it.
 */
export async function isVellarionFile(
  path: string,
  check: (path: string) => Promise<void> = checkLocalUploadPath,
): Promise<boolean> {
  if (!path.startsWith("/")) return false;
  try {
    await check(path);
    return true;
  } catch {
    return false;
  }
}

export function refusedDropMessage(path: string): string {
  return `Only files saved under Documents can be placed on the canvas, not ${path}`;
}
