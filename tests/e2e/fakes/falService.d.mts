// Types of the fake Fal service, for the interface's tests that use it.
export const FAL_PORT: number;
export const APP_ORIGIN: string;
export const TINY_PNG: Uint8Array;

export type FakeReply = {
  status?: number;
  json?: unknown;
  text?: string;
  contentType?: string;
  headers?: Record<string, string>;
  timeoutType?: string;
  hang?: boolean;
  drop?: boolean;
};

export type FakeJob = {
  requestId: string;
  endpointId: string;
  app: string;
  input: unknown;
};

export type LogEntry = {
  time: number;
  method: string;
  path: string;
  query: Record<string, string>;
  headers: Record<string, string | string[] | undefined>;
  body: Uint8Array;
  route: string | null;
};

export type FakeFalService = {
  url: string;
  queueBase: string;
  storageBase: string;
  log: LogEntry[];
  violations: string[];
  files: Map<string, { bytes: Uint8Array; contentType: string }>;
  nextJob(script?: {
    polls?: string[];
    held?: boolean;
    result?: unknown | ((job: FakeJob) => unknown);
  }): void;
  jobIds(): string[];
  releaseJob(requestId: string): void;
  forgetJob(requestId: string): void;
  replyNext(route: string, ...replies: FakeReply[]): void;
  addFile(
    name: string,
    bytes: Uint8Array | string,
    contentType?: string,
  ): string;
  requests(route: string): LogEntry[];
  reset(): void;
  close(): Promise<void>;
};

export function startFalService(options?: {
  port?: number;
}): Promise<FakeFalService>;
