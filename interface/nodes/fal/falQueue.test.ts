import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FalRunStopped } from "./falHttpError";
import {
  followFalJob,
  POLL_INTERVAL_MS,
  runOnFalQueue,
  type FalQueueStatus,
  type FalRunResult,
} from "./falQueue";
import { NO_REQUEST_ID } from "./falTexts";
import { jsonReply, recordingFetch, type RecordedCall } from "../../testing/recordingFetch";

const BASE = "https://queue.test";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** A queue that answers `statuses` to the status requests, then "COMPLETED". */
function queue(statuses: string[], options: { submit?: unknown } = {}) {
  const pending = [...statuses];
  return recordingFetch((call: RecordedCall) => {
    if (call.method === "POST")
      return jsonReply(options.submit ?? { request_id: "r-1", status: "IN_QUEUE" });
    if (call.url.includes("/status"))
      return jsonReply({ status: pending.shift() ?? "COMPLETED", logs: [] });
    return jsonReply(
      { images: [{ url: "https://cdn/x.png" }] },
      { headers: { "x-fal-request-id": "r-1" } },
    );
  });
}

type Outcome = { value?: FalRunResult; error?: unknown };

async function run(fetch: typeof globalThis.fetch, id = "fal-ai/flux/dev", extra = {}) {
  const updates: FalQueueStatus[] = [];
  const running = runOnFalQueue(
    id,
    { prompt: "p" },
    {
      key: "k",
      queueBase: BASE,
      fetch,
      onQueueUpdate: (s) => updates.push(s),
      ...extra,
    },
  );
  const outcome = running.then(
    (value): Outcome => ({ value }),
    (error: unknown): Outcome => ({ error }),
  );
  await vi.runAllTimersAsync();
  return { ...(await outcome), updates };
}

describe("a queue run", () => {
  it("costs one submit, one status and one result when the first status is COMPLETED", async () => {
    const { fetch, calls } = queue([]);
    const { value, updates } = await run(fetch);
    expect(calls.map((c) => `${c.method} ${c.url}`)).toEqual([
      `POST ${BASE}/fal-ai/flux/dev`,
      `GET ${BASE}/fal-ai/flux/requests/r-1/status?logs=1`,
      `GET ${BASE}/fal-ai/flux/requests/r-1`,
    ]);
    expect(calls[0]?.headers["x-fal-queue-priority"]).toBe("normal");
    expect(updates).toEqual([{ status: "COMPLETED", logs: [] }]);
    expect(value).toEqual({ data: { images: [{ url: "https://cdn/x.png" }] }, requestId: "r-1" });
  });

  it("polls 500 ms after each reply until COMPLETED, handing every status to the listener", async () => {
    const { fetch, calls } = queue(["IN_QUEUE", "IN_QUEUE", "IN_PROGRESS"]);
    const { updates } = await run(fetch);
    const polls = calls.filter((c) => c.url.includes("/status"));
    expect(polls).toHaveLength(4);
    expect(polls.slice(1).map((c, i) => c.time - (polls[i]?.time ?? 0))).toEqual([
      POLL_INTERVAL_MS,
      POLL_INTERVAL_MS,
      POLL_INTERVAL_MS,
    ]);
    expect(updates.map((u) => u.status)).toEqual([
      "IN_QUEUE",
      "IN_QUEUE",
      "IN_PROGRESS",
      "COMPLETED",
    ]);
  });

  it("submits under the full id and follows the job under owner and alias", async () => {
    const { fetch, calls } = queue([]);
    await run(fetch, "fal-ai/kling-video/o3/standard/text-to-video", { logs: false });
    expect(calls.map((c) => c.url)).toEqual([
      `${BASE}/fal-ai/kling-video/o3/standard/text-to-video`,
      `${BASE}/fal-ai/kling-video/requests/r-1/status?logs=0`,
      `${BASE}/fal-ai/kling-video/requests/r-1`,
    ]);
  });

  it("refuses a malformed id before any request", async () => {
    const { fetch, calls } = queue([]);
    const { error } = await run(fetch, "flux");
    expect((error as Error).message).toMatch(/^Invalid app id: flux\./);
    expect(calls).toHaveLength(0);
  });

  it("fails at once when the submit reply names no request_id", async () => {
    const { fetch, calls } = queue([], { submit: { status: "IN_QUEUE" } });
    const { error } = await run(fetch);
    expect((error as Error).message).toBe(NO_REQUEST_ID);
    expect(calls).toHaveLength(1);
  });

  it("fails the run with the result's error reply", async () => {
    const { fetch } = recordingFetch((call) =>
      call.method === "POST"
        ? jsonReply({ request_id: "r-1" })
        : call.url.endsWith("/status?logs=1")
          ? jsonReply({ status: "COMPLETED" })
          : jsonReply({ detail: [{ loc: ["body", "prompt"], msg: "too long" }] }, { status: 422 }),
    );
    const { error } = await run(fetch);
    expect((error as { status: number }).status).toBe(422);
  });

  it("stops polling when the signal is aborted", async () => {
    const controller = new AbortController();
    const { fetch, calls } = queue(Array(100).fill("IN_PROGRESS"));
    const running = runOnFalQueue(
      "fal-ai/flux/dev",
      {},
      { key: "k", queueBase: BASE, fetch, signal: controller.signal },
    );
    const outcome = running.catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(1200);
    const sent = calls.length;
    controller.abort();
    expect(await outcome).toBeInstanceOf(FalRunStopped);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(calls).toHaveLength(sent);
    expect(calls.some((c) => c.url.endsWith("/r-1"))).toBe(false);
  });

  it("sends nothing when stopped before it starts", async () => {
    const controller = new AbortController();
    controller.abort();
    const { fetch, calls } = queue([]);
    const { error } = await run(fetch, "fal-ai/flux/dev", { signal: controller.signal });
    expect(error).toBeInstanceOf(FalRunStopped);
    expect(calls).toHaveLength(0);
  });

  it("gives up on a job that never finishes, with a text naming it", async () => {
    const { fetch, calls } = recordingFetch((call) =>
      call.method === "POST"
        ? jsonReply({ request_id: "r-9" })
        : jsonReply({ status: "IN_PROGRESS" }),
    );
    const { error } = await run(fetch, "fal-ai/flux/dev", { waitLimitMs: 10 * 60_000 });
    expect((error as Error).message).toBe(
      "The Fal job did not finish within 10 minutes; stopped waiting for it (request r-9)",
    );
    // About one poll per 500 ms over the ten minutes, and none after.
    expect(calls.length).toBeGreaterThan(1000);
    expect(calls.length).toBeLessThanOrEqual(1 + 1201);
  });

  it("tells the request id once the queue has accepted the job, before its first status request", async () => {
    const { fetch, calls } = queue(["IN_PROGRESS"]);
    const told: [string, number][] = [];
    await run(fetch, "fal-ai/flux/dev", {
      onSubmitted: (requestId: string) => told.push([requestId, calls.length]),
    });
    expect(told).toEqual([["r-1", 1]]);
  });

  it("tells nothing when the submit fails", async () => {
    const { fetch } = recordingFetch(() => jsonReply({ detail: "bad input" }, { status: 422 }));
    const onSubmitted = vi.fn();
    const { error } = await run(fetch, "fal-ai/flux/dev", { onSubmitted });
    expect((error as { status: number }).status).toBe(422);
    expect(onSubmitted).not.toHaveBeenCalled();
  });
});

describe("a job followed again by its request id", () => {
  async function follow(fetch: typeof globalThis.fetch, extra = {}) {
    const updates: FalQueueStatus[] = [];
    const following = followFalJob("fal-ai/kling-video/o3/standard/text-to-video", "r 7", {
      key: "k",
      queueBase: BASE,
      fetch,
      onQueueUpdate: (s) => updates.push(s),
      ...extra,
    });
    const outcome = following.then(
      (value): Outcome => ({ value }),
      (error: unknown): Outcome => ({ error }),
    );
    await vi.runAllTimersAsync();
    return { ...(await outcome), updates };
  }

  it("submits nothing: polls the job under owner and alias until COMPLETED, then fetches its result", async () => {
    const { fetch, calls } = queue(["IN_PROGRESS"]);
    const { value, updates } = await follow(fetch);
    expect(calls.map((c) => `${c.method} ${c.url}`)).toEqual([
      `GET ${BASE}/fal-ai/kling-video/requests/r%207/status?logs=1`,
      `GET ${BASE}/fal-ai/kling-video/requests/r%207/status?logs=1`,
      `GET ${BASE}/fal-ai/kling-video/requests/r%207`,
    ]);
    expect(calls[0]?.headers.authorization).toBe("Key k");
    expect(updates.map((u) => u.status)).toEqual(["IN_PROGRESS", "COMPLETED"]);
    expect(value?.data).toEqual({ images: [{ url: "https://cdn/x.png" }] });
  });

  it("fails with the queue's reply for a job it no longer has", async () => {
    const { fetch, calls } = recordingFetch(() =>
      jsonReply({ detail: "Request not found" }, { status: 404 }),
    );
    const { error } = await follow(fetch);
    expect((error as { status: number }).status).toBe(404);
    // A 404 is not repeated.
    expect(calls).toHaveLength(1);
  });

  it("counts the wait limit from when the job was submitted", async () => {
    const { fetch, calls } = recordingFetch(() => jsonReply({ status: "IN_PROGRESS" }));
    const { error } = await follow(fetch, {
      waitLimitMs: 10 * 60_000,
      submittedAt: Date.now() - 10 * 60_000,
    });
    expect((error as Error).message).toBe(
      "The Fal job did not finish within 10 minutes; stopped waiting for it (request r 7)",
    );
    expect(calls).toHaveLength(1);
  });
});
