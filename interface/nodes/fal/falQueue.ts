import { queueAppId, normalizeEndpointId } from "./endpointId";
import { throwIfStopped } from "./falHttpError";
import { repeatPolicies, sendFalRequest, wait, type FetchFunction } from "./falSender";
import { NO_REQUEST_ID, waitLimitMessage } from "./falTexts";

/** One status reply; only `status` is read, the rest reaches the listener as sent. */
export type FalQueueStatus = { status?: string; [field: string]: unknown };

/** The result of a finished job and the id the queue gave it. */
export type FalRunResult = { data: unknown; requestId: string };

export const POLL_INTERVAL_MS = 500;
/** Polling gives up on a job that has not finished after this long. */
export const QUEUE_WAIT_LIMIT_MS = 2 * 60 * 60 * 1000;

export type FalQueueOptions = {
  key: string;
  queueBase: string;
  fetch: FetchFunction;
  /** Ask for the job's log lines in status replies (default true). */
  logs?: boolean;
  onQueueUpdate?: (status: FalQueueStatus) => void;
  /** Told the job's request id as soon as the queue has accepted it, before it is polled. */
  onSubmitted?: (requestId: string) => void;
  /** Stops the run: no further request goes out and the call rejects. */
  signal?: AbortSignal;
  waitLimitMs?: number;
};

export type FalFollowOptions = Omit<FalQueueOptions, "onSubmitted"> & {
  /** When the job was submitted (ms since the epoch); the wait limit counts from then. */
  submittedAt?: number;
};

function requestIdOf(reply: unknown): string {
  const id = (reply as { request_id?: unknown } | null)?.request_id;
  if (typeof id !== "string" || id === "") throw new Error(NO_REQUEST_ID);
  return id;
}

/** Submits a job to the queue; resolves with the request id it is followed by. */
export async function submitToFalQueue(
  endpointId: string,
  input: unknown,
  options: Pick<FalQueueOptions, "key" | "queueBase" | "fetch" | "signal">,
): Promise<string> {
  const { key, queueBase, signal } = options;
  const submitted = await sendFalRequest({
    key,
    fetch: options.fetch,
    signal,
    method: "POST",
    url: `${queueBase}/${normalizeEndpointId(endpointId)}`,
    input,
    headers: { "x-fal-queue-priority": "normal" },
    policy: repeatPolicies.submit,
  });
  return requestIdOf(submitted.data);
}

/**
 * Follows a job on the queue until it ends: its status every 500 ms after
 * each reply until "COMPLETED", then its result. A job submitted by an
 * earlier page is followed the same way, by its endpoint and request id.
 */
export async function followFalJob(
  endpointId: string,
  requestId: string,
  options: FalFollowOptions,
): Promise<FalRunResult> {
  const { key, queueBase, signal } = options;
  const app = queueAppId(endpointId);
  const send = { key, fetch: options.fetch, signal };
  const requestUrl = `${queueBase}/${app}/requests/${encodeURIComponent(requestId)}`;
  const statusUrl = `${requestUrl}/status?logs=${options.logs === false ? "0" : "1"}`;
  const waitLimitMs = options.waitLimitMs ?? QUEUE_WAIT_LIMIT_MS;
  const startedAt = options.submittedAt ?? Date.now();

  for (;;) {
    const { data } = await sendFalRequest({
      ...send,
      method: "GET",
      url: statusUrl,
      policy: repeatPolicies.status,
    });
    const status = (data ?? {}) as FalQueueStatus;
    options.onQueueUpdate?.(status);
    if (status.status === "COMPLETED") break;
    if (Date.now() - startedAt + POLL_INTERVAL_MS > waitLimitMs) {
      throw new Error(waitLimitMessage(requestId, waitLimitMs));
    }
    await wait(POLL_INTERVAL_MS, signal);
  }

  throwIfStopped(signal);
  const result = await sendFalRequest({
    ...send,
    method: "GET",
    url: requestUrl,
    policy: repeatPolicies.result,
  });
  return { data: result.data, requestId: result.response.headers.get("x-fal-request-id") ?? "" };
}

/** Runs an endpoint through the queue: submit, then follow the job to its result. */
export async function runOnFalQueue(
  endpointId: string,
  input: unknown,
  options: FalQueueOptions,
): Promise<FalRunResult> {
  const requestId = await submitToFalQueue(endpointId, input, options);
  options.onSubmitted?.(requestId);
  return followFalJob(endpointId, requestId, options);
}
