// A stand-in for fetch in tests: records each call and answers with what the
// test's handler returns (a Response, or an error to throw).

export type RecordedCall = {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
  time: number;
};

export type Answer = Response | Error | Promise<Response | Error>;

export function jsonReply(
  body: unknown,
  init: ResponseInit & { headers?: Record<string, string> } = {},
) {
  return new Response(JSON.stringify(body), {
    ...init,
    headers: { "Content-Type": "application/json", ...init.headers },
  });
}

export function recordingFetch(handler: (call: RecordedCall, index: number) => Answer) {
  const calls: RecordedCall[] = [];
  const fetchFn = async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const headers: Record<string, string> = {};
    new Headers(init.headers).forEach((value, name) => (headers[name] = value));
    const call = {
      url: String(input),
      method: init.method ?? "GET",
      headers,
      body: init.body,
      time: Date.now(),
    };
    calls.push(call);
    if (init.signal?.aborted) throw new DOMException("Aborted", "AbortError");
    const answer = await handler(call, calls.length - 1);
    if (answer instanceof Error) throw answer;
    return answer;
  };
  return { fetch: fetchFn as typeof fetch, calls };
}
