// The fixed texts of a run on Fal, shared by the runner and the nodes.

/** Shown when a run needs the Fal key and the settings hold none. */
export const FAL_KEY_NOT_CONFIGURED = "Fal API key is not configured";
/** Begins the message when a stored Fal key could not be read; its reason follows. */
export const FAL_KEY_NOT_READ = "Fal API key could not be read";
export const FAL_CLIENT_NOT_INITIALIZED = "Fal client not initialized";
/** A failure that carries no readable text. */
export const GENERATION_FAILED = "Generation failed";
export const PART_RETRIES_EXHAUSTED = "Part upload failed, retries exhausted";
export const NO_REQUEST_ID =
  "The Fal queue accepted the job but named no request_id to follow it by";
/** What a stopped run rejects with; callers that stopped it ignore it. */
export const RUN_STOPPED = "The Fal request was stopped";

export function invalidAppIdMessage(id: string): string {
  return `Invalid app id: ${id}. Must be in the format <appOwner>/<appId>`;
}

export function waitLimitMessage(requestId: string, limitMs: number): string {
  const minutes = Math.round(limitMs / 60_000);
  return `The Fal job did not finish within ${minutes} minutes; stopped waiting for it (request ${requestId})`;
}

/** Begins the message of a run of an earlier page or start that could not be followed again. */
export const RUN_NOT_PICKED_UP = "This run could not be picked up again";

/** A job followed again that the queue no longer knows (it expired, or was removed). */
export function jobGoneMessage(requestId: string): string {
  return `${RUN_NOT_PICKED_UP}: the Fal queue no longer has its job (request ${requestId}); it may have expired`;
}
