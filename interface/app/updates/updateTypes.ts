/** Where the update check and install stand. */
export type UpdateStatus = "idle" | "checking" | "available" | "downloading" | "error";

/** A newer release as the shell's updater describes it. */
export interface AvailableUpdate {
  /** The new version's text. */
  version?: string;
  /** Release notes: plain text with line breaks. */
  body?: string;
  currentVersion?: string;
  date?: string;
}

/** How far the download of an update has come. */
export interface UpdateProgress {
  downloaded: number;
  /** The download's size in bytes, when the feed tells it. */
  total?: number;
  /** Whole percent 0..100, known only with a total. */
  percent?: number;
}

/** A progress event of the shell's download and install. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };
