import type { DownloadEvent, UpdateProgress } from "./updateTypes";

export const initialDownloadProgress: UpdateProgress = { downloaded: 0, percent: 0 };

function byteCount(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : undefined;
}

/** The progress after one event of the download. */
export function applyDownloadEvent(progress: UpdateProgress, event: DownloadEvent): UpdateProgress {
  switch (event.event) {
    case "Started": {
      const total = byteCount(event.data?.contentLength);
      return total === undefined
        ? { downloaded: 0, percent: 0 }
        : { downloaded: 0, total, percent: 0 };
    }
    case "Progress": {
      const downloaded = progress.downloaded + (byteCount(event.data?.chunkLength) ?? 0);
      const { total } = progress;
      if (!total) return total === undefined ? { downloaded } : { downloaded, total };
      return { downloaded, total, percent: Math.min(100, Math.round((downloaded / total) * 100)) };
    }
    case "Finished":
      return { ...progress, percent: 100 };
    default:
      return progress;
  }
}
