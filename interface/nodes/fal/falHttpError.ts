import { RUN_STOPPED } from "./falTexts";

/** A reply from Fal with a status outside 200–299. */
export class FalHttpError extends Error {
  override readonly name = "FalHttpError";
  readonly status: number;
  /** The parsed reply, when it was JSON. */
  readonly body: unknown;
  /** The reply's "x-fal-request-id", empty when absent. */
  readonly requestId: string;
  /** The reply's "x-fal-request-timeout-type", when sent. */
  readonly timeoutType: string | undefined;

  constructor(fields: {
    message: string;
    status: number;
    body?: unknown;
    requestId?: string;
    timeoutType?: string;
  }) {
    super(fields.message);
    this.status = fields.status;
    this.body = fields.body;
    this.requestId = fields.requestId ?? "";
    this.timeoutType = fields.timeoutType;
  }
}

/** What a Fal call rejects with once its signal has been aborted. */
export class FalRunStopped extends Error {
  override readonly name = "AbortError";
  constructor() {
    super(RUN_STOPPED);
  }
}

export function isFalRunStopped(error: unknown): error is FalRunStopped {
  return error instanceof FalRunStopped;
}

export function throwIfStopped(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new FalRunStopped();
}
