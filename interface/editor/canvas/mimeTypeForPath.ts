const mimeTypesByExtension: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  gif: "image/gif",
  mp4: "video/mp4",
  mov: "video/quicktime",
  webm: "video/webm",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  ogg: "audio/ogg",
  flac: "audio/flac",
};

/** The MIME type of a file by its extension, else the media kind's usual one. */
export function mimeTypeForPath(path: string, mediaKind: string): string {
  const dot = path.lastIndexOf(".");
  const extension = dot < 0 ? "" : path.slice(dot + 1).toLowerCase();
  if (Object.hasOwn(mimeTypesByExtension, extension)) return mimeTypesByExtension[extension]!;
  if (mediaKind === "video") return "video/mp4";
  if (mediaKind === "audio") return "audio/mpeg";
  return "image/png";
}
