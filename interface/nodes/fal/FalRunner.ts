import { useSettingsStore } from "../../app/settingsStore";
import { falQueueBase, falStorageBase } from "../../app/serviceAddresses";
import { modelRefId, modelRefProvider, type ModelRef } from "../../models/modelRef";
import { FalHttpError, isFalRunStopped } from "./falHttpError";
import { followFalJob, runOnFalQueue, type FalQueueStatus, type FalRunResult } from "./falQueue";
import { uploadToFalStorage } from "./falStorage";
import {
  FAL_CLIENT_NOT_INITIALIZED,
  FAL_KEY_NOT_CONFIGURED,
  FAL_KEY_NOT_READ,
  jobGoneMessage,
} from "./falTexts";
import { formatFalError } from "./formatFalError";
import { isWebUrl, openLocalFile } from "./localFile";
import { fileNameOf, mediaTypeOf } from "./mediaTypes";

export { formatFalError } from "./formatFalError";
export type { FalQueueStatus, FalRunResult } from "./falQueue";

/** The one road to Fal's queue and storage, configured with one key. */
export type FalClient = {
  readonly key: string;
  subscribe(
    endpointId: string,
    input: unknown,
    options: FalSubscribeOptions,
  ): Promise<FalRunResult>;
  follow(endpointId: string, requestId: string, options: FalFollowOptions): Promise<FalRunResult>;
  upload(path: string, signal?: AbortSignal): Promise<string>;
};

export type FalSubscribeOptions = {
  /** Ask for the job's log lines (default true). */
  logs?: boolean;
  onQueueUpdate?: (status: FalQueueStatus) => void;
  /** Aborting it stops the polling and any request not yet answered. */
  signal?: AbortSignal;
  /** Told the job's request id as soon as the queue has accepted it. */
  onSubmitted?: (requestId: string) => void;
};

export type FalFollowOptions = Omit<FalSubscribeOptions, "onSubmitted"> & {
  /** When the job was submitted (ms since the epoch). */
  submittedAt?: number;
};

// The page's own fetch, looked up when called (tests replace it).
const pageFetch: typeof fetch = (input, init) => globalThis.fetch(input, init);

function createFalClient(key: string): FalClient {
  return {
    key,
    subscribe: (endpointId, input, options) =>
      runOnFalQueue(endpointId, input, {
        key,
        queueBase: falQueueBase,
        fetch: pageFetch,
        logs: options.logs ?? true,
        onQueueUpdate: options.onQueueUpdate,
        onSubmitted: options.onSubmitted,
        signal: options.signal,
      }),
    follow: (endpointId, requestId, options) =>
      followFalJob(endpointId, requestId, {
        key,
        queueBase: falQueueBase,
        fetch: pageFetch,
        logs: options.logs ?? true,
        onQueueUpdate: options.onQueueUpdate,
        signal: options.signal,
        submittedAt: options.submittedAt,
      }),
    upload: async (path, signal) => {
      const fileName = fileNameOf(path);
      return uploadToFalStorage(await openLocalFile(path, signal), {
        key,
        storageBase: falStorageBase,
        fetch: pageFetch,
        fileName,
        contentType: mediaTypeOf(fileName),
        signal,
      });
    },
  };
}

let client: FalClient | null = null;

/** Local path → storage URL of its upload, for the life of the page. */
export const falUploadCache = new Map<string, string>();

export function falClient(): FalClient {
  if (!client) throw new Error(FAL_CLIENT_NOT_INITIALIZED);
  return client;
}

/**
 * Why a run has no Fal key: none is set, or a stored one could not be read
 * (a locked keyring), which is not the same thing to the user.
 */
export function missingFalKeyMessage(): string {
  const readError = useSettingsStore.getState().keyReadErrors.falApiKey;
  return readError ? `${FAL_KEY_NOT_READ}: ${readError}` : FAL_KEY_NOT_CONFIGURED;
}

/** The Fal key from the settings; the client follows it when it changes. */
export function ensureFalConfigured(): string {
  const key = useSettingsStore.getState().falApiKey;
  if (!key) throw new Error(missingFalKeyMessage());
  if (client?.key !== key) client = createFalClient(key);
  return key;
}

/**
 * Runs an endpoint on the Fal queue and resolves with its result. Failures
 * reject with one readable line (`formatFalError`); a stopped run rejects
 * with `FalRunStopped` (see `isFalRunStopped`).
 */
export async function falSubscribe(
  endpointId: string,
  input: unknown,
  options: FalSubscribeOptions = {},
): Promise<FalRunResult> {
  ensureFalConfigured();
  try {
    return await falClient().subscribe(endpointId, input, options);
  } catch (error) {
    throw asRunFailure(error);
  }
}

/** A failure of a queue run as one readable line; a stopped run stays what it was. */
function asRunFailure(error: unknown): unknown {
  if (isFalRunStopped(error)) return error;
  const text = formatFalError(error);
  if (error instanceof Error && error.message === text) return error;
  return new Error(text);
}

/**
 * Follows a job submitted earlier (by a page that is gone since) to its
 * result, as `falSubscribe` follows its own. A job the queue no longer knows
 * (404) fails with a line that says so.
 */
export async function falFollow(
  endpointId: string,
  requestId: string,
  options: FalFollowOptions = {},
): Promise<FalRunResult> {
  ensureFalConfigured();
  try {
    return await falClient().follow(endpointId, requestId, options);
  } catch (error) {
    if (error instanceof FalHttpError && error.status === 404) {
      throw new Error(jobGoneMessage(requestId));
    }
    throw asRunFailure(error);
  }
}

/**
 * A web address as it is; a local file (under Documents) uploaded
 * to Fal storage once per page, then answered from the cache. Failures pass
 * as they came.
 */
export async function falUploadFile(value: string, signal?: AbortSignal): Promise<string> {
  if (isWebUrl(value)) return value;
  ensureFalConfigured();
  const cached = falUploadCache.get(value);
  if (cached !== undefined) return cached;
  const url = await falClient().upload(value, signal);
  falUploadCache.set(value, url);
  return url;
}

export function replicateOnFalMessage(id: string): string {
  return `${id} is a Replicate model; it cannot run on Fal`;
}

/** The queue endpoint of a model; a Replicate model never goes to the Fal queue. */
export function falEndpointOf(model: ModelRef): string {
  const id = modelRefId(model);
  if (modelRefProvider(model) !== "fal") throw new Error(replicateOnFalMessage(id));
  return id;
}
