import { openProjectStorage } from "./openProjectStorage";
import { projectFiles } from "./projectFiles";
import type { ProjectWrites, WriteOutcome } from "./projectPersistence";
import { useProjectStore } from "./projectStore";
import { storageNotices } from "./storageNotices";
import type { ProjectRecord } from "../types";

let writes: Promise<ProjectWrites> | null = null;

/**
 * Opens the stored projects into the project store and keeps them stored
 * from then on; resolves once the first page can be drawn (the open
 * project's record is in the store, the others in it or listed while they
 * are read). `onRead` is told of the records as they come in. Called once,
 * at start.
 */
export function startProjectStorage(
  onRead?: (records: readonly ProjectRecord[]) => void | Promise<void>,
): Promise<void> {
  const opened = openProjectStorage({
    store: useProjectStore,
    files: projectFiles,
    storage: window.localStorage,
    notices: storageNotices(),
    onRead,
  });
  writes = opened.writes;
  return opened.listed;
}

/**
 * Resolves once the project's writes asked for so far have ended, with the
 * last one's outcome. Without stored projects (a store used on its own)
 * there is nothing to wait for.
 */
export function whenProjectStored(id: string): Promise<WriteOutcome> {
  if (!writes) return Promise.resolve({ ok: true });
  return writes.then((started) => started.settled(id));
}

/**
 * Resolves once every project write asked for so far has ended (a project's
 * record, a removal, the open project's id), whatever its outcome.
 */
export function whenProjectsStored(): Promise<void> {
  if (!writes) return Promise.resolve();
  return writes.then((started) => started.allSettled());
}
