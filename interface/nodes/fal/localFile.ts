import { getMediaServerPort } from "../../app/commands";
import { invoke } from "../../app/invoke";
import { FalRunStopped, throwIfStopped } from "./falHttpError";
import { SINGLE_UPLOAD_LIMIT, type ByteSource, type Bytes } from "./falStorage";

/** Node kinds whose output may be a local media file (a saved output or an import). */
export const MEDIA_SOURCE_KINDS: readonly string[] = [
  "ImageNode",
  "VideoNode",
  "AudioNode",
  "MediaUploadNode",
];

export function isWebUrl(value: string): boolean {
  return value.startsWith("http://") || value.startsWith("https://");
}

export function notUnderDocumentsMessage(path: string): string {
  return `Only files under Documents can be uploaded; cannot read ${path}`;
}

export function notAMediaFileMessage(value: string): string {
  const shown = value.length > 80 ? `${value.slice(0, 80)}…` : value;
  return `Only media from image, video, audio or upload nodes is sent as a file, not "${shown}"`;
}

/**
 * Whether a wired value may go to `falUploadFile`: a web address from any
 * node, a local path only from a node that outputs media files. A text
 * node's text that happens to name a file is never read.
 */
export function mayUploadValue(sourceKind: string | null, value: string): boolean {
  if (isWebUrl(value)) return true;
  return sourceKind !== null && MEDIA_SOURCE_KINDS.includes(sourceKind) && value.startsWith("/");
}

let mediaServerPort: Promise<number> | null = null;

function mediaServerUrl(port: number, path: string): string {
  return `http://127.0.0.1:${port}/${encodeURIComponent(path)}`;
}

/**
 * The size of a local file, asked of the media server, which serves files
 * under Documents only (the path resolved first): a file elsewhere,
 * or none at all, is refused here.
 */
async function probe(path: string, signal?: AbortSignal): Promise<{ url: string; size: number }> {
  mediaServerPort ??= getMediaServerPort().catch((error: unknown) => {
    mediaServerPort = null;
    throw error;
  });
  const url = mediaServerUrl(await mediaServerPort, path);
  let res: Response;
  try {
    res = await fetch(url, { method: "HEAD", signal });
  } catch {
    if (signal?.aborted) throw new FalRunStopped();
    throw new Error(notUnderDocumentsMessage(path));
  }
  const size = Number(res.headers.get("Content-Length"));
  if (!res.ok || !Number.isSafeInteger(size)) throw new Error(notUnderDocumentsMessage(path));
  return { url, size };
}

/** Fails unless the path names a readable file under Documents. */
export async function checkLocalUploadPath(path: string, signal?: AbortSignal): Promise<void> {
  await probe(path, signal);
}

/** Bytes [start, end) by range requests; a shortened reply is followed by another. */
async function readRange(
  url: string,
  start: number,
  end: number,
  signal?: AbortSignal,
): Promise<Bytes> {
  const bytes = new Uint8Array(end - start);
  let filled = 0;
  while (filled < bytes.length) {
    throwIfStopped(signal);
    const from = start + filled;
    let res: Response;
    try {
      res = await fetch(url, { headers: { Range: `bytes=${from}-${end - 1}` }, signal });
    } catch (error) {
      if (signal?.aborted) throw new FalRunStopped();
      throw new Error(`Could not read the file in parts: ${String(error)}`);
    }
    if (res.status !== 206) {
      // A whole-file reply would put the file in memory: stop it unread.
      await res.body?.cancel();
      throw new Error(`Could not read the file in parts (status ${res.status})`);
    }
    const chunk = new Uint8Array(await res.arrayBuffer());
    if (chunk.length === 0 || filled + chunk.length > bytes.length) {
      throw new Error("The file changed while it was being uploaded");
    }
    bytes.set(chunk, filled);
    filled += chunk.length;
  }
  return bytes;
}

/**
 * A local file as a byte source. Files that go up in one piece are read whole
 * through the file plugin; larger ones are read a part at a time, so that a
 * large video is never held whole in memory.
 */
export async function openLocalFile(path: string, signal?: AbortSignal): Promise<ByteSource> {
  const { url, size } = await probe(path, signal);
  if (size <= SINGLE_UPLOAD_LIMIT) {
    return {
      size,
      read: async () => {
        const bytes = await invoke<Bytes>("plugin:fs|read_file", { path });
        throwIfStopped(signal);
        return bytes;
      },
    };
  }
  return { size, read: (start, end) => readRange(url, start, end, signal) };
}
