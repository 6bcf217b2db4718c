import { vi } from "vitest";
import type {
  FalFollowOptions,
  FalQueueStatus,
  FalRunResult,
  FalSubscribeOptions,
} from "../nodes/fal/FalRunner";
import { FalRunStopped } from "../nodes/fal/falHttpError";
import type { RunServices } from "../nodes/generation/runGeneration";
import type { SavedGeneration } from "../gallery/autoSaveGeneration";
import { deferred } from "./fakeBridge";

export type FakeJob = {
  endpoint: string;
  /** The request's input; a followed job (one submitted by an earlier page) has none. */
  input: Record<string, unknown>;
  /** The id the queue accepted the job under ("req-<n>" for the n-th job submitted). */
  requestId: string;
  options: FalSubscribeOptions | FalFollowOptions;
  update: (status: FalQueueStatus) => void;
  finish: (data: unknown) => void;
  fail: (error: unknown) => void;
};

/**
 * Stand-ins for the Fal queue, the storage upload and auto-save, each
 * settled by the test. A submitted job is accepted at once (its run is told
 * its request id); a job followed again (`follow`) goes into `followed`. By
 * default a job also stops when its run's signal is aborted, as the real
 * queue run does; `ignoreAbort` keeps it going, so a test can deliver a
 * cancelled run's late result.
 */
export function createFakeRunServices({ ignoreAbort = false } = {}) {
  const jobs: FakeJob[] = [];
  const followed: FakeJob[] = [];

  function job(
    list: FakeJob[],
    fields: Pick<FakeJob, "endpoint" | "input" | "requestId" | "options">,
  ): Promise<FalRunResult> {
    const reply = deferred<FalRunResult>();
    const { signal } = fields.options;
    if (!ignoreAbort) {
      if (signal?.aborted) reply.reject(new FalRunStopped());
      signal?.addEventListener("abort", () => reply.reject(new FalRunStopped()));
    }
    list.push({
      ...fields,
      update: (status) => fields.options.onQueueUpdate?.(status),
      finish: (data) => reply.resolve({ data, requestId: fields.requestId }),
      fail: (error) => reply.reject(error),
    });
    return reply.promise;
  }
  const uploads: string[] = [];
  const saves: { args: unknown[]; settle: (saved: SavedGeneration | null) => void }[] = [];
  let uploadFailure: unknown = null;

  const services: RunServices = {
    subscribe: vi.fn((endpoint: string, input: unknown, options: FalSubscribeOptions) => {
      // A run stopped already sends nothing, as the real queue run.
      if (options.signal?.aborted) return Promise.reject(new FalRunStopped());
      const requestId = `req-${jobs.length + 1}`;
      const reply = job(jobs, {
        endpoint,
        input: input as Record<string, unknown>,
        requestId,
        options,
      });
      options.onSubmitted?.(requestId);
      return reply;
    }),
    follow: vi.fn((endpoint: string, requestId: string, options: FalFollowOptions) =>
      job(followed, { endpoint, input: {}, requestId, options }),
    ),
    upload: vi.fn(async (value: string) => {
      uploads.push(value);
      if (uploadFailure !== null) throw uploadFailure;
      return value.startsWith("http") ? value : `https://cdn.test/${value.split("/").at(-1)}`;
    }),
    autoSave: vi.fn((...args: unknown[]) => {
      const save = deferred<SavedGeneration | null>();
      saves.push({ args, settle: save.resolve });
      return save.promise;
    }) as unknown as RunServices["autoSave"],
  };

  return {
    services,
    jobs,
    followed,
    uploads,
    saves,
    failUploadsWith(error: unknown) {
      uploadFailure = error;
    },
  };
}

/** Lets every promise callback queued so far run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i++) await Promise.resolve();
}
