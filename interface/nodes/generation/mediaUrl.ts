const MEDIA_SCHEMES = ["http://", "https://", "data:", "blob:", "asset://"];
const MEDIA_EXTENSION =
  /\.(png|jpg|jpeg|gif|webp|bmp|svg|mp4|mov|avi|webm|mkv|m4v|mp3|wav|ogg|flac|aac|m4a|wma|opus)([?#]|$)/;

/** A text that reads as the address of a medium: a URL scheme, or a media file's extension. */
export function isMediaUrl(text: string): boolean {
  const lower = text.toLowerCase();
  return MEDIA_SCHEMES.some((scheme) => lower.startsWith(scheme)) || MEDIA_EXTENSION.test(lower);
}

// Where model outputs usually keep their medium, looked at first.
const PREFERRED_FIELDS = [
  "audio",
  "audio_url",
  "video",
  "image",
  "url",
  "file",
  "file_url",
  "output",
  "result",
  "data",
];

/** The first media URL in a value, depth first, the usual fields of an object first. */
export function findMediaUrl(value: unknown): string | null {
  if (typeof value === "string") return isMediaUrl(value) ? value : null;
  if (Array.isArray(value)) {
    for (const element of value) {
      const found = findMediaUrl(element);
      if (found !== null) return found;
    }
    return null;
  }
  if (value === null || typeof value !== "object") return null;
  const record = value as Record<string, unknown>;
  for (const field of PREFERRED_FIELDS) {
    if (!Object.hasOwn(record, field)) continue;
    const found = findMediaUrl(record[field]);
    if (found !== null) return found;
  }
  for (const field of Object.keys(record)) {
    const found = findMediaUrl(record[field]);
    if (found !== null) return found;
  }
  return null;
}
