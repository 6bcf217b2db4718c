import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FalHttpError, FalRunStopped } from "./falHttpError";
import { httpErrorOf, readReply, repeatDelay, repeatPolicies, sendFalRequest } from "./falSender";
import { jsonReply, recordingFetch } from "../../testing/recordingFetch";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the sender's request", () => {
  it("sends the key and JSON headers, the request's own last, and the input as the body", async () => {
    const { fetch, calls } = recordingFetch(() => jsonReply({ ok: true }));
    const reply = await sendFalRequest({
      method: "POST",
      url: "https://q/fal-ai/flux/dev",
      key: "k1",
      input: { prompt: "a fox" },
      headers: { "x-fal-queue-priority": "normal", Accept: "text/plain" },
      policy: repeatPolicies.submit,
      fetch,
    });
    expect(reply.data).toEqual({ ok: true });
    expect(calls[0]?.headers).toEqual({
      authorization: "Key k1",
      accept: "text/plain",
      "content-type": "application/json",
      "x-fal-queue-priority": "normal",
    });
    expect(calls[0]?.body).toBe('{"prompt":"a fox"}');
  });

  it("sends no body with GET, but still the JSON content type", async () => {
    const { fetch, calls } = recordingFetch(() => jsonReply({}));
    await sendFalRequest({
      method: "GET",
      url: "https://q/s",
      key: "k",
      input: { a: 1 },
      policy: repeatPolicies.status,
      fetch,
    });
    expect(calls[0]?.body).toBeUndefined();
    expect(calls[0]?.headers["content-type"]).toBe("application/json");
  });
});

describe("reading replies", () => {
  it.each<[string, string, unknown]>([
    ["application/json; charset=utf-8", '{"a":1}', { a: 1 }],
    ["text/html", "<p>hi</p>", "<p>hi</p>"],
    ["text/plain", "plain", "plain"],
  ])("a success of type %s", async (type, body, expected) => {
    expect(await readReply(new Response(body, { headers: { "Content-Type": type } }))).toEqual(
      expected,
    );
  });

  it("gives bytes for application/octet-stream", async () => {
    const data = await readReply(
      new Response(new Uint8Array([1, 2]), {
        headers: { "Content-Type": "application/octet-stream" },
      }),
    );
    expect(new Uint8Array(data as ArrayBuffer)).toEqual(new Uint8Array([1, 2]));
  });

  it.each<[string, Response, string, unknown]>([
    [
      "a JSON message",
      jsonReply({ message: "No credits" }, { status: 403, statusText: "Forbidden" }),
      "No credits",
      { message: "No credits" },
    ],
    [
      "a detail text when there is no status text",
      jsonReply({ detail: "Not found" }, { status: 404 }),
      "Not found",
      { detail: "Not found" },
    ],
    [
      "the status text",
      jsonReply({ detail: [] }, { status: 422, statusText: "Unprocessable Entity" }),
      "Unprocessable Entity",
      { detail: [] },
    ],
    [
      "the code when there is no status text",
      jsonReply({ detail: [{ msg: "x" }] }, { status: 422 }),
      "HTTP 422",
      { detail: [{ msg: "x" }] },
    ],
    [
      "a page with a status text",
      new Response("<h1>oops</h1>", {
        status: 500,
        statusText: "Internal Server Error",
        headers: { "Content-Type": "text/html" },
      }),
      "HTTP 500: Internal Server Error",
      undefined,
    ],
    ["a page without one", new Response("oops", { status: 502 }), "HTTP 502", undefined],
  ])("an error reply with %s", async (_name, res, message, body) => {
    const error = await httpErrorOf(res);
    expect(error).toBeInstanceOf(FalHttpError);
    expect(error.message).toBe(message);
    expect(error.body).toEqual(body);
  });

  it("keeps the request id and timeout type of an error reply", async () => {
    const error = await httpErrorOf(
      jsonReply(
        {},
        {
          status: 504,
          headers: { "x-fal-request-id": "r1", "x-fal-request-timeout-type": "user" },
        },
      ),
    );
    expect([error.status, error.requestId, error.timeoutType]).toEqual([504, "r1", "user"]);
  });
});

describe("repeats", () => {
  const fail =
    (status: number, headers: Record<string, string> = {}) =>
    () =>
      jsonReply({ message: `failed ${status}` }, { status, headers });

  async function attempts(policy: keyof typeof repeatPolicies, answer: () => Response | Error) {
    const { fetch, calls } = recordingFetch(answer);
    const sent = sendFalRequest({
      method: "GET",
      url: "https://q/x",
      key: "k",
      policy: repeatPolicies[policy],
      fetch,
    });
    const outcome = sent.then(
      () => null,
      (error: unknown) => error,
    );
    await vi.runAllTimersAsync();
    return { error: await outcome, count: calls.length };
  }

  it.each<[keyof typeof repeatPolicies, number, number]>([
    ["status", 500, 6],
    ["status", 429, 6],
    ["submit", 500, 1],
    ["submit", 503, 4],
    ["result", 502, 4],
    ["storageInitiate", 504, 4],
    ["submit", 422, 1],
  ])("%s answered %i is sent %i times", async (policy, status, count) => {
    const result = await attempts(policy, fail(status));
    expect(result.count).toBe(count);
    expect((result.error as Error).message).toBe(`failed ${status}`);
  });

  it("does not repeat a 504 of a timeout the caller set", async () => {
    const result = await attempts("status", fail(504, { "x-fal-request-timeout-type": "user" }));
    expect(result.count).toBe(1);
  });

  it("does not repeat a failure without a reply", async () => {
    const result = await attempts("status", () => new TypeError("Load failed"));
    expect(result.count).toBe(1);
    expect((result.error as Error).message).toBe(
      "Could not reach Fal (GET https://q/x): Load failed",
    );
  });

  it("stops repeating once a repeat succeeds", async () => {
    const { fetch, calls } = recordingFetch((_c, i) =>
      i < 2 ? fail(503)() : jsonReply({ status: "IN_QUEUE" }),
    );
    const sent = sendFalRequest({
      method: "GET",
      url: "https://q/x",
      key: "k",
      policy: repeatPolicies.status,
      fetch,
    });
    await vi.runAllTimersAsync();
    expect((await sent).data).toEqual({ status: "IN_QUEUE" });
    expect(calls).toHaveLength(3);
  });

  it("waits min(base × 2^n, cap) changed by at most a quarter before repeat n", () => {
    const policy = repeatPolicies.status;
    expect([0, 1, 2, 5, 6].map((n) => repeatDelay(n, policy, () => 0.5))).toEqual([
      1000, 2000, 4000, 30000, 30000,
    ]);
    expect(repeatDelay(1, policy, () => 0)).toBe(1500);
    expect(repeatDelay(1, policy, () => 1)).toBe(2500);
    expect(repeatDelay(6, repeatPolicies.submit, () => 0.5)).toBe(60000);
  });

  it("spaces the repeats within those bounds", async () => {
    const start = Date.now();
    const { fetch, calls } = recordingFetch(fail(503));
    const sent = sendFalRequest({
      method: "POST",
      url: "https://q/x",
      key: "k",
      policy: repeatPolicies.submit,
      fetch,
    });
    sent.catch(() => {});
    await vi.runAllTimersAsync();
    const gaps = calls.slice(1).map((call, n) => call.time - (calls[n]?.time ?? start));
    gaps.forEach((gap, n) => {
      expect(gap).toBeGreaterThanOrEqual(0.75 * 1000 * 2 ** n);
      expect(gap).toBeLessThanOrEqual(1.25 * 1000 * 2 ** n);
    });
  });

  it("stops waiting for a repeat when the signal is aborted", async () => {
    const controller = new AbortController();
    const { fetch, calls } = recordingFetch(fail(503));
    const sent = sendFalRequest({
      method: "GET",
      url: "https://q/x",
      key: "k",
      policy: repeatPolicies.status,
      fetch,
      signal: controller.signal,
    });
    const outcome = sent.catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(10);
    controller.abort();
    expect(await outcome).toBeInstanceOf(FalRunStopped);
    await vi.runAllTimersAsync();
    expect(calls).toHaveLength(1);
  });
});
