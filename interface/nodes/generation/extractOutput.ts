import { findMediaUrl, isMediaUrl } from "./mediaUrl";

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((element) => typeof element === "string");
}

/**
 * The output URL of a media model's run: a text or a list of texts is taken
 * as it is (its first media URL), anything else is searched. A run result
 * `{ data, requestId }` is searched from its `data`.
 */
export function extractOutputUrl(value: unknown): string | null {
  if (value === null || value === undefined) return null;
  if (typeof value === "string") return isMediaUrl(value) ? value : null;
  if (isTextList(value)) return value.find(isMediaUrl) ?? null;
  return findMediaUrl(value);
}

/** The text of a simple output value: a text, or a list of texts one per line. */
export function extractOutputText(value: unknown): string {
  if (typeof value === "string") return value;
  if (isTextList(value)) return value.join("\n");
  return "";
}
