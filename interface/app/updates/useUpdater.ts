import { useCallback, useEffect, useRef, useState } from "react";
import { applyDownloadEvent, initialDownloadProgress } from "./downloadProgress";
import type { AvailableUpdate, UpdateProgress, UpdateStatus } from "./updateTypes";
import { checkForUpdate, downloadAndInstallUpdate, restartApp } from "./updaterBridge";

export const updateCheckIntervalMs = 43_200_000;

export interface Updater {
  status: UpdateStatus;
  update: AvailableUpdate | null;
  progress: UpdateProgress | null;
  isUpdateAvailable: boolean;
  checkForUpdates: () => Promise<void>;
  installUpdate: () => Promise<void>;
}

/**
 * Looks for a newer release at mount and every 12 hours after, and installs
 * the one found on request. Failures only set the status to "error".
 */
export function useUpdater(): Updater {
  const [status, setStatus] = useState<UpdateStatus>("idle");
  const [update, setUpdate] = useState<AvailableUpdate | null>(null);
  const [progress, setProgress] = useState<UpdateProgress | null>(null);

  const updateRef = useRef<AvailableUpdate | null>(null);
  // While an install runs the status must stay "downloading": a check that
  // falls due meanwhile is skipped, and one already under way is ignored.
  const installingRef = useRef(false);
  const latestCheckRef = useRef(0);
  const mountedRef = useRef(true);

  const checkForUpdates = useCallback(async () => {
    if (installingRef.current) return;
    const check = ++latestCheckRef.current;
    setStatus("checking");
    const isCurrent = () =>
      mountedRef.current && !installingRef.current && check === latestCheckRef.current;
    try {
      const found = await checkForUpdate();
      if (!isCurrent()) return;
      updateRef.current = found;
      setUpdate(found);
      setStatus(found ? "available" : "idle");
    } catch {
      if (isCurrent()) setStatus("error");
    }
  }, []);

  const installUpdate = useCallback(async () => {
    const held = updateRef.current;
    if (!held || installingRef.current) return;
    installingRef.current = true;
    setStatus("downloading");
    setProgress(initialDownloadProgress);
    try {
      await downloadAndInstallUpdate(held, (event) => {
        if (mountedRef.current)
          setProgress((current) => applyDownloadEvent(current ?? initialDownloadProgress, event));
      });
      // The process ends here once the restart takes; the status stays
      // "downloading" until then.
      await restartApp();
    } catch {
      installingRef.current = false;
      if (mountedRef.current) setStatus("error");
    }
  }, []);

  useEffect(() => {
    mountedRef.current = true;
    void checkForUpdates();
    const timer = setInterval(() => void checkForUpdates(), updateCheckIntervalMs);
    return () => {
      mountedRef.current = false;
      clearInterval(timer);
    };
  }, [checkForUpdates]);

  return {
    status,
    update,
    progress,
    isUpdateAvailable: update !== null,
    checkForUpdates,
    installUpdate,
  };
}
