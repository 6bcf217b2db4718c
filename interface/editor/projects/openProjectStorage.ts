import type { StoreApi } from "zustand";
import { readLegacyProjects, type LegacyProjects } from "./legacyProjects";
import type { ProjectFiles } from "./projectFiles";
import { persistProjects, type ProjectWrites, type WriteNotices } from "./projectPersistence";
import {
  byNewestModified,
  checkStoredProjectFile,
  storedActiveProjectId,
  type PersistedProjects,
} from "./storedProjects";
import type { ProjectRecord } from "../types";

export type StorageNotices = WriteNotices & {
  /** Said once at start: what could not be read, and where it is kept now. */
  keptAside: (places: string[]) => void;
  /** Said once at start: the folder could not be read, so nothing is written. */
  notRead: (error: string) => void;
  /** Said once for each file: workflows of a newer version of the app, left as they are. */
  newerVersion: (places: string[]) => void;
};

/** The files of a newer version already told of (local storage), so that each is said once. */
export const NEWER_FILES_TOLD_KEY = "vellarion-projects:newer-versions-told";

export type OpenedProjectStorage = {
  /** The store holds the stored projects (everything needed to draw the first page). */
  loaded: Promise<void>;
  /** The store's writes, once they have started. */
  writes: Promise<ProjectWrites>;
};

type Options = {
  store: StoreApi<PersistedProjects>;
  files: ProjectFiles;
  storage: Storage;
  notices: StorageNotices;
};

type FolderRecords = {
  records: ProjectRecord[];
  /** Unchanged since read: not written again until they change. */
  stored: Map<string, ProjectRecord>;
  /** Files to move out of the way before their projects are written again (repaired ones). */
  repaired: Map<string, string>;
  /** Files nothing can be made of. */
  unusable: string[];
  /** Files of a newer version of the store, and the projects they hold (which this one leaves alone). */
  newer: string[];
  claimed: Set<string>;
  /** Every file found holding each project (a second copy, or a name not its own, among them). */
  foundIn: Map<string, string[]>;
  activeProjectId: string | null | undefined;
};

function checkFolder(folder: Awaited<ReturnType<ProjectFiles["load"]>>): FolderRecords {
  const byId = new Map<string, { record: ProjectRecord; file: string; clean: boolean }>();
  const repaired = new Map<string, string>();
  const unusable = folder.unreadable.map(({ file, reason }) => {
    console.error(`[projects] ${file} cannot be read: ${reason}`);
    return file;
  });
  const newer: string[] = [];
  const claimed = new Set<string>();
  const foundIn = new Map<string, string[]>();
  for (const { file, record } of folder.projects) {
    const checked = checkStoredProjectFile(record);
    if (checked.kind === "reject") {
      console.error(`[projects] ${file} is not usable: ${checked.reason}`);
      unusable.push(file);
      continue;
    }
    if (checked.kind === "newer") {
      console.error(`[projects] ${file} is of a newer version; it is left as it is`);
      newer.push(file);
      if (checked.id !== undefined) claimed.add(checked.id);
      continue;
    }
    const { id, lastModified } = checked.record;
    foundIn.set(id, [...(foundIn.get(id) ?? []), file]);
    const other = byId.get(id);
    // Two files of one project (one a tool wrote under another name): the newer counts.
    if (other && other.record.lastModified >= lastModified) continue;
    byId.set(id, { record: checked.record, file, clean: !checked.repaired && !checked.migrated });
    if (checked.repaired) repaired.set(id, file);
  }
  // A newer version's record of a project counts over any older one: none is
  // listed, so nothing here writes over it.
  for (const id of claimed) {
    byId.delete(id);
    repaired.delete(id);
  }
  const stored = new Map<string, ProjectRecord>();
  for (const [id, { record, clean }] of byId) if (clean) stored.set(id, record);
  return {
    records: [...byId.values()].map((entry) => entry.record),
    stored,
    repaired,
    unusable,
    newer,
    claimed,
    foundIn,
    activeProjectId: storedActiveProjectId(folder.active),
  };
}

/** Of the files of a newer version, those not told of at an earlier start; remembers them all. */
function newerFilesToTell(storage: Storage, files: string[]): string[] {
  let told: unknown = [];
  try {
    told = JSON.parse(storage.getItem(NEWER_FILES_TOLD_KEY) ?? "[]");
  } catch {
    // nothing remembered
  }
  const known = new Set(Array.isArray(told) ? told : []);
  const untold = files.filter((file) => !known.has(file));
  try {
    // Only the files still there are remembered.
    if (files.length === 0) storage.removeItem(NEWER_FILES_TOLD_KEY);
    else if (untold.length > 0 || known.size !== files.length) {
      storage.setItem(NEWER_FILES_TOLD_KEY, JSON.stringify(files));
    }
  } catch (err) {
    console.error("[projects] could not remember the files of a newer version", err);
  }
  return untold;
}

/**
 * Takes the projects an older install left under the local-storage key out
 * of it as the folder comes to hold them: `stored` is told of each project
 * written (or removed) there. Those the folder held already go at the first
 * change of the key, a brought one that the user deletes before it could be
 * written goes too, and the key goes once none is left.
 */
function legacyKeyLeaving(
  store: StoreApi<PersistedProjects>,
  legacy: LegacyProjects,
  brought: string[],
): { stored: (id: string) => void; stop: () => void } {
  const pending = new Set(brought);
  let inKey = new Set((legacy.found?.projects ?? []).map((project) => project.id));
  let scheduled = false;
  // Writes end one after another; the key is written again once for those
  // that ended together.
  const update = () => {
    if (scheduled) return;
    scheduled = true;
    setTimeout(() => {
      scheduled = false;
      legacy.keepOnly(pending);
      inKey = new Set(pending);
      if (pending.size === 0) unsubscribe();
    }, 0);
  };
  const unsubscribe = store.subscribe((state, previous) => {
    if (pending.size === 0 || state.projects === previous.projects) return;
    const held = new Set(state.projects.map((project) => project.id));
    let gone = false;
    for (const id of pending) {
      if (held.has(id)) continue;
      pending.delete(id);
      gone = true;
    }
    if (gone) update();
  });
  if (pending.size === 0) update();
  return {
    stored: (id) => {
      if (!inKey.has(id)) return;
      pending.delete(id);
      update();
    },
    stop: unsubscribe,
  };
}

/**
 * Fills the project store from the projects folder and starts keeping the
 * folder in step with it (see persistProjects). On the way, files that
 * cannot be used are moved aside where nothing writes over them, files of a
 * newer version are left where they are, unlisted, and projects an older
 * install left in local storage are moved into the folder: of a project in
 * both places the newer by `lastModified` stays, and each project leaves the
 * local-storage key as soon as the folder holds it (the key goes with the
 * last), so that none is brought in twice.
 */
export function openProjectStorage({
  store,
  files,
  storage,
  notices,
}: Options): OpenedProjectStorage {
  let markLoaded!: () => void;
  const loaded = new Promise<void>((resolve) => (markLoaded = resolve));

  const blocked = (reason: string): ProjectWrites => ({
    settled: () => Promise.resolve({ ok: false, error: reason }),
    allSettled: () => Promise.resolve(),
    stop: () => {},
  });

  const open = async (): Promise<ProjectWrites> => {
    const legacy = readLegacyProjects(storage);
    const keptAside: string[] = [];
    if (legacy.copyKey) {
      keptAside.push(`in the app's local storage under "${legacy.copyKey}"`);
    } else if (legacy.notCopied) {
      keptAside.push(`in the app's local storage under "vellarion-projects" (left as it was)`);
    }

    let folder: Awaited<ReturnType<ProjectFiles["load"]>>;
    try {
      folder = await files.load();
    } catch (err) {
      // Without knowing what the folder holds, any write could replace a newer record.
      const error = typeof err === "string" ? err : String(err);
      console.error("[projects] the projects folder cannot be read; nothing is saved:", error);
      store.setState({
        projects: [...(legacy.found?.projects ?? [])].sort(byNewestModified),
        activeProjectId: legacy.found?.activeProjectId ?? null,
      });
      markLoaded();
      notices.notRead(error);
      if (keptAside.length > 0) notices.keptAside(keptAside);
      return blocked(
        `The saved workflows could not be read, so nothing is written over them: ${error}`,
      );
    }

    const found = checkFolder(folder);
    const records = new Map(found.records.map((record) => [record.id, record]));
    const brought: string[] = [];
    for (const record of legacy.found?.projects ?? []) {
      if (found.claimed.has(record.id)) continue;
      const there = records.get(record.id);
      if (there && there.lastModified >= record.lastModified) continue;
      records.set(record.id, record);
      found.stored.delete(record.id);
      found.repaired.delete(record.id);
      brought.push(record.id);
    }
    const legacyActive = legacy.found?.activeProjectId;
    store.setState({
      // A stable sort: ties keep the folder's order.
      projects: [...records.values()].sort(byNewestModified),
      activeProjectId:
        typeof legacyActive === "string" ? legacyActive : (found.activeProjectId ?? null),
    });
    markLoaded();

    // The originals go aside before anything is written in their place; one
    // that cannot be moved keeps its project from being written at all.
    const heldBack = new Map<string, string>();
    const setAside = async (file: string, id?: string) => {
      try {
        keptAside.push(await files.setAside(file));
      } catch (err) {
        console.error(`[projects] ${file} could not be set aside:`, err);
        keptAside.push(`${folder.folder}/${file} (left as it was)`);
        if (id !== undefined) {
          heldBack.set(
            id,
            `Its stored file could not be kept aside, so it is not replaced: ${err}`,
          );
          found.stored.set(id, records.get(id)!);
        }
      }
    };
    await Promise.all([
      ...found.unusable.map((file) => setAside(file)),
      ...[...found.repaired].map(([id, file]) => setAside(file, id)),
    ]);
    if (keptAside.length > 0) notices.keptAside(keptAside);
    const untold = newerFilesToTell(storage, found.newer);
    if (untold.length > 0) notices.newerVersion(untold.map((file) => `${folder.folder}/${file}`));

    const leaveKey = legacyKeyLeaving(store, legacy, brought);
    const persistence = persistProjects({
      store,
      files,
      stored: found.stored,
      storedActiveProjectId: found.activeProjectId,
      heldBack,
      foundIn: found.foundIn,
      notices: {
        failed: (key, error) => notices.failed(key, error),
        succeeded: (key) => {
          notices.succeeded(key);
          leaveKey.stored(key);
        },
      },
    });
    return {
      settled: persistence.settled,
      allSettled: persistence.allSettled,
      stop: () => {
        persistence.stop();
        leaveKey.stop();
      },
    };
  };

  const writes = open().catch((err: unknown) => {
    console.error("[projects] the stored projects could not be opened; nothing is saved:", err);
    markLoaded();
    return blocked(`The saved workflows could not be opened: ${String(err)}`);
  });
  return { loaded, writes };
}
