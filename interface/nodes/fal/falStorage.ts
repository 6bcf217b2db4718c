import { FalRunStopped, throwIfStopped } from "./falHttpError";
import {
  fetchOnce,
  httpErrorOf,
  readReply,
  repeatPolicies,
  sendFalRequest,
  type FetchFunction,
} from "./falSender";
import { PART_RETRIES_EXHAUSTED } from "./falTexts";

/** Files up to this size go up in one piece; larger ones in parts. */
export const SINGLE_UPLOAD_LIMIT = 90 * 1024 * 1024;
export const PART_SIZE = 10 * 1024 * 1024;
const PART_ATTEMPTS = 3;

/** Bytes in memory of their own, as fetch takes them for a body. */
export type Bytes = Uint8Array<ArrayBuffer>;

/** The bytes of a file, read whole or by ranges. */
export type ByteSource = {
  size: number;
  /** Bytes `start` up to (not including) `end`. */
  read(start: number, end: number): Promise<Bytes>;
};

export function bytesSource(bytes: Bytes): ByteSource {
  return { size: bytes.length, read: async (start, end) => bytes.subarray(start, end) };
}

export type FalUploadOptions = {
  key: string;
  storageBase: string;
  fetch: FetchFunction;
  fileName: string;
  contentType: string;
  signal?: AbortSignal;
};

type InitiateReply = { upload_url: string; file_url: string };
type PartReply = { partNumber: unknown; etag: unknown };

function initiateReply(data: unknown): InitiateReply {
  const reply = (data ?? {}) as Partial<InitiateReply>;
  if (typeof reply.upload_url !== "string" || typeof reply.file_url !== "string") {
    throw new Error("Fal storage did not return an upload address");
  }
  return { upload_url: reply.upload_url, file_url: reply.file_url };
}

async function initiate(kind: "initiate" | "initiate-multipart", options: FalUploadOptions) {
  const { data } = await sendFalRequest({
    method: "POST",
    url: `${options.storageBase}/storage/upload/${kind}?storage_type=fal-cdn-v3`,
    key: options.key,
    input: { content_type: options.contentType, file_name: options.fileName },
    policy: repeatPolicies.storageInitiate,
    signal: options.signal,
    fetch: options.fetch,
  });
  return initiateReply(data);
}

/** The part boundaries of a file: [start, end) pairs of PART_SIZE, the last shorter. */
export function partRanges(size: number): [number, number][] {
  const ranges: [number, number][] = [];
  for (let start = 0; start < size; start += PART_SIZE) {
    ranges.push([start, Math.min(start + PART_SIZE, size)]);
  }
  return ranges;
}

/** `<origin><path><suffix><query>` of the address storage handed out. */
function besideUploadUrl(uploadUrl: string, suffix: string): string {
  const url = new URL(uploadUrl);
  return `${url.origin}${url.pathname}${suffix}${url.search}`;
}

/** Replies whose content is not used need only a success status. */
async function expectSuccess(res: Response): Promise<void> {
  if (!res.ok) throw await httpErrorOf(res);
}

async function uploadPart(
  url: string,
  bytes: Bytes,
  options: FalUploadOptions,
): Promise<PartReply> {
  for (let attempt = 1; attempt <= PART_ATTEMPTS; attempt++) {
    try {
      const res = await fetchOnce(
        options.fetch,
        url,
        { method: "PUT", body: bytes },
        options.signal,
      );
      return (await readReply(res)) as PartReply;
    } catch (error) {
      if (options.signal?.aborted || error instanceof FalRunStopped) throw new FalRunStopped();
      // Any failure, with or without a reply, is tried again at once.
    }
  }
  throw new Error(PART_RETRIES_EXHAUSTED);
}

async function uploadInParts(source: ByteSource, options: FalUploadOptions): Promise<string> {
  const ranges = partRanges(source.size);
  // The first part is read before storage is asked for an upload, so a file
  // that cannot be read leaves no unfinished upload there.
  let bytes = await source.read(...ranges[0]!);
  throwIfStopped(options.signal);
  const { upload_url, file_url } = await initiate("initiate-multipart", options);
  const parts: { partNumber: unknown; etag: unknown }[] = [];
  for (const [index, [start, end]] of ranges.entries()) {
    throwIfStopped(options.signal);
    // One part in memory at a time.
    if (index > 0) bytes = await source.read(start, end);
    const reply = await uploadPart(besideUploadUrl(upload_url, `/${index + 1}`), bytes, options);
    parts.push({ partNumber: reply.partNumber, etag: reply.etag });
  }
  const res = await fetchOnce(
    options.fetch,
    besideUploadUrl(upload_url, "/complete"),
    {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ parts }),
    },
    options.signal,
  );
  await expectSuccess(res);
  return file_url;
}

async function uploadInOnePiece(source: ByteSource, options: FalUploadOptions): Promise<string> {
  // Read first: a file that cannot be read leaves no unfinished upload at storage.
  const bytes = await source.read(0, source.size);
  throwIfStopped(options.signal);
  const { upload_url, file_url } = await initiate("initiate", options);
  const res = await fetchOnce(
    options.fetch,
    upload_url,
    { method: "PUT", headers: { "Content-Type": options.contentType }, body: bytes },
    options.signal,
  );
  await expectSuccess(res);
  return file_url;
}

/** Puts a file into Fal storage and resolves with its URL there. */
export function uploadToFalStorage(source: ByteSource, options: FalUploadOptions): Promise<string> {
  return source.size > SINGLE_UPLOAD_LIMIT
    ? uploadInParts(source, options)
    : uploadInOnePiece(source, options);
}
