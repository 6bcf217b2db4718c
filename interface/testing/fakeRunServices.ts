import { vi } from "vitest";
import type { FalQueueStatus, FalRunResult, FalSubscribeOptions } from "../nodes/fal/FalRunner";
import { FalRunStopped } from "../nodes/fal/falHttpError";
import type { RunServices } from "../nodes/generation/runGeneration";
import type { SavedGeneration } from "../gallery/autoSaveGeneration";
import { deferred } from "./fakeBridge";

export type FakeJob = {
  endpoint: string;
  input: Record<string, unknown>;
  options: FalSubscribeOptions;
  update: (status: FalQueueStatus) => void;
  finish: (data: unknown) => void;
  fail: (error: unknown) => void;
};

/**
 * Stand-ins for the Fal queue, the storage upload and auto-save, each
 * settled by the test. By default a job also stops when its run's signal is
 * aborted, as the real queue run does; `ignoreAbort` keeps it going, so a
 * test can deliver a cancelled run's late result.
 */
export function createFakeRunServices({ ignoreAbort = false } = {}) {
  const jobs: FakeJob[] = [];
  const uploads: string[] = [];
  const saves: { args: unknown[]; settle: (saved: SavedGeneration | null) => void }[] = [];
  let uploadFailure: unknown = null;

  const services: RunServices = {
    subscribe: vi.fn((endpoint: string, input: unknown, options: FalSubscribeOptions) => {
      const reply = deferred<FalRunResult>();
      if (!ignoreAbort) {
        options.signal?.addEventListener("abort", () => reply.reject(new FalRunStopped()));
      }
      jobs.push({
        endpoint,
        input: input as Record<string, unknown>,
        options,
        update: (status) => options.onQueueUpdate?.(status),
        finish: (data) => reply.resolve({ data, requestId: `req-${jobs.length}` }),
        fail: (error) => reply.reject(error),
      });
      return reply.promise;
    }),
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
