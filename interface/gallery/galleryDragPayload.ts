import { GALLERY_DRAG_TYPE, GALLERY_TEXT_PREFIX } from "../editor/canvas/galleryDrop";
import type { GenerationRecord } from "./generationsTable";

/** The record as the drag carries it: its keys always in this order. */
export function galleryDragJson(record: GenerationRecord): string {
  const { id, filePath, prompt, modelId, workflowJson, mediaType, createdAt } = record;
  return JSON.stringify({ id, filePath, prompt, modelId, workflowJson, mediaType, createdAt });
}

/** Puts a card's record on a drag: under its own type, and as prefixed text. */
export function writeGalleryDrag(
  data: Pick<DataTransfer, "setData" | "effectAllowed">,
  record: GenerationRecord,
): void {
  const json = galleryDragJson(record);
  data.setData(GALLERY_DRAG_TYPE, json);
  data.setData("text/plain", GALLERY_TEXT_PREFIX + json);
  data.effectAllowed = "copy";
}
