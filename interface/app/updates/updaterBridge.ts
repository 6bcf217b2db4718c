import { storeBeforeQuit } from "../beforeQuit";
import { Channel } from "../channel";
import { invoke } from "../invoke";
import type { AvailableUpdate, DownloadEvent } from "./updateTypes";

/** An update as the shell's check gives it: the record plus its install handle. */
interface ShellUpdate extends AvailableUpdate {
  id?: unknown;
}

/** Asks the shell's updater for a newer release; null when there is none. */
export async function checkForUpdate(): Promise<AvailableUpdate | null> {
  const found = await invoke<ShellUpdate | null>("plugin:updater|check", {});
  return found ?? null;
}

/** Downloads and installs an update found by `checkForUpdate`, reporting progress. */
export async function downloadAndInstallUpdate(
  update: AvailableUpdate,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const channel = new Channel<DownloadEvent>(onEvent);
  try {
    await invoke("plugin:updater|download_and_install", {
      id: (update as ShellUpdate).id,
      onEvent: channel,
    });
  } finally {
    // Every event of the call arrives before its reply.
    channel.close();
  }
}

/**
 * Restarts the application into the installed version, once the open
 * workflow's last edit is stored: the restart ends the process at once.
 */
export async function restartApp(): Promise<void> {
  await storeBeforeQuit();
  await invoke("plugin:process|restart", {});
}
