import { FalHttpError, FalRunStopped, throwIfStopped } from "./falHttpError";

export type FetchFunction = typeof fetch;

/** How a request is repeated after a failure with one of `statuses`. */
export type RepeatPolicy = {
  repeats: number;
  baseMs: number;
  capMs: number;
  statuses: readonly number[];
};

const PASSING_ON = [429, 502, 503, 504] as const;

export const repeatPolicies = {
  submit: { repeats: 3, baseMs: 1000, capMs: 60000, statuses: PASSING_ON },
  status: { repeats: 5, baseMs: 1000, capMs: 30000, statuses: [429, 500, 502, 503, 504] },
  result: { repeats: 3, baseMs: 1000, capMs: 60000, statuses: PASSING_ON },
  storageInitiate: { repeats: 3, baseMs: 1000, capMs: 30000, statuses: PASSING_ON },
} satisfies Record<string, RepeatPolicy>;

/** The wait before repeat `n` (from 0): exponential, capped, ±25 % jitter. */
export function repeatDelay(n: number, policy: RepeatPolicy, random: () => number = Math.random) {
  const delay = Math.min(policy.baseMs * 2 ** n, policy.capMs);
  return Math.max(0, delay + delay * 0.25 * (random() * 2 - 1));
}

export function isRepeatable(error: unknown, policy: RepeatPolicy): boolean {
  if (!(error instanceof FalHttpError)) return false;
  if (error.status === 504 && error.timeoutType === "user") return false;
  return policy.statuses.includes(error.status);
}

/** Waits `ms`, or rejects as soon as the signal is aborted. */
export function wait(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(new FalRunStopped());
    const onAbort = () => {
      clearTimeout(timer);
      reject(new FalRunStopped());
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", onAbort);
      resolve();
    }, ms);
    signal?.addEventListener("abort", onAbort, { once: true });
  });
}

function header(res: Response, name: string): string | undefined {
  return res.headers.get(name) ?? undefined;
}

/** The error for a reply outside 200–299. */
export async function httpErrorOf(res: Response): Promise<FalHttpError> {
  const requestId = header(res, "x-fal-request-id") ?? "";
  const timeoutType = header(res, "x-fal-request-timeout-type");
  const type = header(res, "Content-Type") ?? "";
  if (type.includes("application/json")) {
    let body: unknown;
    try {
      body = await res.json();
    } catch {
      body = undefined;
    }
    if (body !== undefined) {
      const fields = (typeof body === "object" && body !== null ? body : {}) as Record<
        string,
        unknown
      >;
      // HTTP/2 replies have no status text: fall back to a detail text, then the code.
      const message =
        (typeof fields.message === "string" && fields.message) ||
        (typeof fields.detail === "string" && fields.detail) ||
        res.statusText ||
        `HTTP ${res.status}`;
      return new FalHttpError({ message, status: res.status, body, requestId, timeoutType });
    }
  }
  const message = res.statusText ? `HTTP ${res.status}: ${res.statusText}` : `HTTP ${res.status}`;
  return new FalHttpError({ message, status: res.status, requestId, timeoutType });
}

/** A success reply's content, read by its type. */
export async function readReply(res: Response): Promise<unknown> {
  if (!res.ok) throw await httpErrorOf(res);
  const type = header(res, "Content-Type") ?? "";
  if (type.includes("application/json")) return res.json();
  if (type.includes("text/html")) return res.text();
  if (type.includes("application/octet-stream")) return res.arrayBuffer();
  return res.text();
}

/** Sends once; a failure without a reply gets a text of its own. */
export async function fetchOnce(
  fetchFn: FetchFunction,
  url: string,
  init: RequestInit,
  signal?: AbortSignal,
): Promise<Response> {
  throwIfStopped(signal);
  try {
    return await fetchFn(url, { ...init, signal });
  } catch (error) {
    if (signal?.aborted) throw new FalRunStopped();
    const reason = error instanceof Error ? error.message : String(error);
    throw new Error(`Could not reach Fal (${init.method ?? "GET"} ${url}): ${reason}`);
  }
}

export type FalRequest = {
  method: "GET" | "POST";
  url: string;
  key: string;
  input?: unknown;
  headers?: Record<string, string>;
  policy: RepeatPolicy;
  signal?: AbortSignal;
  fetch: FetchFunction;
};

export type FalReply = { data: unknown; response: Response };

/**
 * The one sender of the queue and storage-initiate requests: the key and
 * JSON headers, the body, the reply read by its type, and repeats of the
 * failures that the policy names. Failures without a reply are not repeated.
 */
export async function sendFalRequest(request: FalRequest): Promise<FalReply> {
  const headers: Record<string, string> = {
    Authorization: `Key ${request.key}`,
    Accept: "application/json",
    "Content-Type": "application/json",
    ...request.headers,
  };
  const body =
    request.method !== "GET" && request.input !== undefined
      ? JSON.stringify(request.input)
      : undefined;
  for (let attempt = 0; ; attempt++) {
    try {
      const response = await fetchOnce(
        request.fetch,
        request.url,
        { method: request.method, headers, body },
        request.signal,
      );
      return { data: await readReply(response), response };
    } catch (error) {
      if (request.signal?.aborted) throw new FalRunStopped();
      if (attempt >= request.policy.repeats || !isRepeatable(error, request.policy)) throw error;
      await wait(repeatDelay(attempt, request.policy), request.signal);
    }
  }
}
