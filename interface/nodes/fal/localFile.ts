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

export function fileNotFoundMessage(path: string): string {
  return `File not found: ${path}`;
}

export function mediaServerNotAnsweringMessage(path: string): string {
  return `The media server is not answering, so ${path} cannot be read`;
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

// The file plugin's words for a path outside its scope (Documents) and,
// from the system, for a file that does not exist (in another language the
// plugin's own text is shown).
const OUTSIDE_SCOPE = "forbidden path:";
const NO_SUCH_FILE = "No such file or directory";

/** What went wrong when the file plugin cannot read a file: its own text. */
function readFailure(failure: unknown): Error {
  return failure instanceof Error ? failure : new Error(String(failure));
}

/** The media server gave no size for the file; `whyNotServed` tells why. */
class NotServed extends Error {
  constructor(
    readonly url: string,
    path: string,
  ) {
    super(notUnderDocumentsMessage(path));
  }
}

/**
 * Why the media server gave no size for a file. Its refusals carry no
 * cross-origin grant, so the page sees them as failed loads: a request that
 * asks for no grant tells a refusal from a server that does not answer, and
 * the file plugin, whose scope is Documents as well, tells a file outside
 * Documents from a missing one (it reads nothing outside its scope).
 */
async function whyNotServed(url: string, path: string, signal?: AbortSignal): Promise<Error> {
  try {
    await fetch(url, { method: "HEAD", mode: "no-cors", signal });
  } catch {
    if (signal?.aborted) return new FalRunStopped();
    return new Error(mediaServerNotAnsweringMessage(path));
  }
  try {
    await invoke("plugin:fs|read_file", { path });
  } catch (failure) {
    const text = String(failure);
    if (text.startsWith(OUTSIDE_SCOPE)) return new Error(notUnderDocumentsMessage(path));
    if (text.includes(NO_SUCH_FILE)) return new Error(fileNotFoundMessage(path));
    return readFailure(failure);
  }
  // There now, after the media server looked: the next try may find it.
  return new Error(`${path} changed while it was being checked; try again`);
}

/**
 * The size of a local file, asked of the media server, which serves files
 * under Documents only (the path resolved first): a file elsewhere,
 * or none at all, is refused here (`NotServed`).
 */
async function probe(path: string, signal?: AbortSignal): Promise<{ url: string; size: number }> {
  mediaServerPort ??= getMediaServerPort().catch((error: unknown) => {
    mediaServerPort = null;
    throw error;
  });
  let port: number;
  try {
    port = await mediaServerPort;
  } catch {
    throw new Error(mediaServerNotAnsweringMessage(path));
  }
  const url = mediaServerUrl(port, path);
  let res: Response;
  try {
    res = await fetch(url, { method: "HEAD", signal });
  } catch {
    if (signal?.aborted) throw new FalRunStopped();
    throw new NotServed(url, path);
  }
  if (!res.ok) throw new NotServed(url, path);
  const size = Number(res.headers.get("Content-Length"));
  if (!Number.isSafeInteger(size)) throw new Error(`The media server gave no size for ${path}`);
  return { url, size };
}

/** Fails unless the path names a readable file under Documents. */
export async function checkLocalUploadPath(path: string, signal?: AbortSignal): Promise<void> {
  await probe(path, signal);
}

/** The size of a file to upload; a refusal says why. */
async function sizeForUpload(path: string, signal?: AbortSignal) {
  try {
    return await probe(path, signal);
  } catch (error) {
    throw error instanceof NotServed ? await whyNotServed(error.url, path, signal) : error;
  }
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
  const { url, size } = await sizeForUpload(path, signal);
  if (size <= SINGLE_UPLOAD_LIMIT) {
    return {
      size,
      read: async () => {
        const bytes = await invoke<Bytes>("plugin:fs|read_file", { path }).catch(
          (failure: unknown) => {
            throw readFailure(failure);
          },
        );
        throwIfStopped(signal);
        return bytes;
      },
    };
  }
  return { size, read: (start, end) => readRange(url, start, end, signal) };
}
