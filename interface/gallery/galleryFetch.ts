import { listGenerations, searchGenerations, type GenerationRecord } from "./generationsTable";

/** Records fetched each time: the panel shows the newest matches only, without further pages. */
export const galleryPageSize = 60;

/** The newest records whose prompt or model holds the text; the newest of all for an empty text. */
export function fetchGalleryPage(text: string): Promise<GenerationRecord[]> {
  return text !== ""
    ? searchGenerations(text, galleryPageSize, 0)
    : listGenerations(galleryPageSize, 0);
}
