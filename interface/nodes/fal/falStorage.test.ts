import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  PART_SIZE,
  SINGLE_UPLOAD_LIMIT,
  bytesSource,
  partRanges,
  uploadToFalStorage,
  type ByteSource,
} from "./falStorage";
import { PART_RETRIES_EXHAUSTED } from "./falTexts";
import { jsonReply, recordingFetch, type RecordedCall } from "../../testing/recordingFetch";

const STORAGE = "https://storage.test";
const UPLOAD = "https://cdn.test/up/abc?sig=1";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** Storage that answers every step, with `part` deciding each part attempt. */
function storage(
  part: (call: RecordedCall, attempt: number) => Response | Error = () => jsonReply({}),
) {
  let partAttempts = 0;
  return recordingFetch((call) => {
    if (call.url.startsWith(`${STORAGE}/storage/upload/`)) {
      return jsonReply({ upload_url: UPLOAD, file_url: "https://cdn.test/files/abc.mp4" });
    }
    const number = /\/up\/abc\/(\d+)\?/.exec(call.url)?.[1];
    if (number) {
      const answer = part(call, partAttempts++);
      if (answer instanceof Error || !answer.ok) return answer;
      return jsonReply({ partNumber: Number(number), etag: `e${number}` });
    }
    return new Response(null, { status: 200 });
  });
}

/** A source of `size` bytes that records what was read. */
function sizedSource(size: number): ByteSource & { reads: [number, number][] } {
  const reads: [number, number][] = [];
  return {
    size,
    reads,
    read: async (start, end) => {
      reads.push([start, end]);
      return new Uint8Array(end - start);
    },
  };
}

async function upload(source: ByteSource, fetch: typeof globalThis.fetch) {
  const sent = uploadToFalStorage(source, {
    key: "k",
    storageBase: STORAGE,
    fetch,
    fileName: "clip.mp4",
    contentType: "video/mp4",
  });
  const outcome = sent.then(
    (url) => ({ url }),
    (error: unknown) => ({ error }),
  );
  await vi.runAllTimersAsync();
  return outcome;
}

const bodyLength = (call: RecordedCall | undefined) => (call?.body as Uint8Array).length;

describe("storage uploads", () => {
  it("puts a file of exactly 90 MiB in one piece, naming its media type", async () => {
    const { fetch, calls } = storage();
    const result = await upload(sizedSource(SINGLE_UPLOAD_LIMIT), fetch);
    expect(result).toEqual({ url: "https://cdn.test/files/abc.mp4" });
    expect(calls.map((c) => `${c.method} ${c.url}`)).toEqual([
      `POST ${STORAGE}/storage/upload/initiate?storage_type=fal-cdn-v3`,
      `PUT ${UPLOAD}`,
    ]);
    expect(JSON.parse(calls[0]?.body as string)).toEqual({
      content_type: "video/mp4",
      file_name: "clip.mp4",
    });
    expect(calls[0]?.headers.authorization).toBe("Key k");
    expect(calls[1]?.headers).toEqual({ "content-type": "video/mp4" });
    expect(bodyLength(calls[1])).toBe(SINGLE_UPLOAD_LIMIT);
  });

  it("cuts one byte more into 10 parts of 10 MiB, the last of one byte, and completes them in order", async () => {
    const { fetch, calls } = storage();
    const source = sizedSource(94_371_841);
    expect(await upload(source, fetch)).toEqual({ url: "https://cdn.test/files/abc.mp4" });
    expect(calls[0]?.url).toBe(
      `${STORAGE}/storage/upload/initiate-multipart?storage_type=fal-cdn-v3`,
    );
    const parts = calls.slice(1, -1);
    expect(parts.map((c) => c.url)).toEqual(
      Array.from({ length: 10 }, (_, i) => `https://cdn.test/up/abc/${i + 1}?sig=1`),
    );
    expect(parts.map(bodyLength)).toEqual([...Array(9).fill(PART_SIZE), 1]);
    expect(parts.every((c) => c.method === "PUT" && Object.keys(c.headers).length === 0)).toBe(
      true,
    );
    // One part read at a time, never the whole file.
    expect(source.reads).toEqual(partRanges(94_371_841));
    const complete = calls.at(-1);
    expect(complete?.url).toBe("https://cdn.test/up/abc/complete?sig=1");
    expect(complete?.headers).toEqual({ "content-type": "application/json" });
    expect(JSON.parse(complete?.body as string).parts).toEqual(
      Array.from({ length: 10 }, (_, i) => ({ partNumber: i + 1, etag: `e${i + 1}` })),
    );
  });

  it("tries a failing part again at once, up to three times in all", async () => {
    const failTwice = (_: RecordedCall, attempt: number) =>
      attempt < 2
        ? attempt === 0
          ? new TypeError("Load failed")
          : new Response("", { status: 500 })
        : jsonReply({});
    const { fetch, calls } = storage(failTwice);
    expect(await upload(sizedSource(SINGLE_UPLOAD_LIMIT + 1), fetch)).toEqual({
      url: "https://cdn.test/files/abc.mp4",
    });
    const firstPart = calls.filter((c) => c.url.includes("/up/abc/1?"));
    expect(firstPart).toHaveLength(3);
    expect(firstPart[2]?.time).toBe(firstPart[0]?.time);
  });

  it("fails after a part's third failure, without completing", async () => {
    const { fetch, calls } = storage(() => new Response("", { status: 503 }));
    const result = await upload(sizedSource(SINGLE_UPLOAD_LIMIT + 1), fetch);
    expect((result as { error: Error }).error.message).toBe(PART_RETRIES_EXHAUSTED);
    expect(calls.filter((c) => c.method === "PUT")).toHaveLength(3);
    expect(calls.some((c) => c.url.includes("/complete"))).toBe(false);
  });

  it("repeats a busy initiate but never the upload of the bytes", async () => {
    let initiates = 0;
    const { fetch, calls } = recordingFetch((call) => {
      if (call.method === "POST") {
        return ++initiates < 3
          ? jsonReply({}, { status: 503 })
          : jsonReply({ upload_url: UPLOAD, file_url: "https://cdn.test/f" });
      }
      return jsonReply({ message: "Slow down" }, { status: 503 });
    });
    const result = await upload(bytesSource(new Uint8Array(4)), fetch);
    expect((result as { error: Error }).error.message).toBe("Slow down");
    expect(calls.map((c) => c.method)).toEqual(["POST", "POST", "POST", "PUT"]);
  });
});

describe("a file that cannot be read", () => {
  it.each([
    ["in one piece", SINGLE_UPLOAD_LIMIT],
    ["in parts", SINGLE_UPLOAD_LIMIT + 1],
  ])("%s asks storage for nothing", async (_form, size) => {
    const { fetch, calls } = storage();
    const unreadable: ByteSource = {
      size,
      read: () => Promise.reject(new Error("failed to open file at path: /a.mp4")),
    };
    const result = await upload(unreadable, fetch);
    expect((result as { error: Error }).error.message).toBe("failed to open file at path: /a.mp4");
    expect(calls).toEqual([]);
  });
});
