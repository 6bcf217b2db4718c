// What an imported file is, by its name: its media kind, its media type and
// the filters of the open dialog.

export type MediaKind = "image" | "video" | "audio";

const imageTypes: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  tiff: "image/tiff",
  svg: "image/svg+xml",
};

const videoTypes: Record<string, string> = {
  mp4: "video/mp4",
  mov: "video/quicktime",
  avi: "video/x-msvideo",
  webm: "video/webm",
  mkv: "video/x-matroska",
  m4v: "video/mp4",
};

const audioTypes: Record<string, string> = {
  mp3: "audio/mpeg",
  wav: "audio/wav",
  ogg: "audio/ogg",
  flac: "audio/flac",
  aac: "audio/aac",
  m4a: "audio/mp4",
  wma: "audio/x-ms-wma",
};

export const imageExtensions: readonly string[] = Object.keys(imageTypes);
export const videoExtensions: readonly string[] = Object.keys(videoTypes);
export const audioExtensions: readonly string[] = Object.keys(audioTypes);

const allTypes: Record<string, string> = { ...imageTypes, ...videoTypes, ...audioTypes };

/** By the lower-cased extension; anything unknown is "application/octet-stream". */
export function mimeTypeForExtension(extension: string): string {
  return Object.hasOwn(allTypes, extension) ? allTypes[extension]! : "application/octet-stream";
}

/** Audio, else video, else image (unknown extensions included). */
export function mediaKindForExtension(extension: string): MediaKind {
  if (audioExtensions.includes(extension)) return "audio";
  if (videoExtensions.includes(extension)) return "video";
  return "image";
}

/** The part of a path after its last "/" or "\". */
export function fileNameOfPath(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** Lower-cased, after the last "."; the whole name when it has none. */
export function extensionOfFileName(fileName: string): string {
  return fileName.slice(fileName.lastIndexOf(".") + 1).toLowerCase();
}

export type DialogFilter = { name: string; extensions: string[] };

/** The open dialog's filters, in the order it lists them. */
export const mediaDialogFilters: readonly DialogFilter[] = [
  {
    name: "All Media",
    extensions: [...imageExtensions, ...videoExtensions, ...audioExtensions],
  },
  { name: "Images", extensions: [...imageExtensions] },
  { name: "Videos", extensions: [...videoExtensions] },
  { name: "Audio", extensions: [...audioExtensions] },
];
