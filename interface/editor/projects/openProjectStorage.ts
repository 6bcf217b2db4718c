import type { StoreApi } from "zustand";
import { readLegacyProjects } from "./legacyProjects";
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
};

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
  activeProjectId: string | null | undefined;
};

function checkFolder(folder: Awaited<ReturnType<ProjectFiles["load"]>>): FolderRecords {
  const byId = new Map<string, { record: ProjectRecord; file: string; clean: boolean }>();
  const repaired = new Map<string, string>();
  const unusable = folder.unreadable.map(({ file, reason }) => {
    console.error(`[projects] ${file} cannot be read: ${reason}`);
    return file;
  });
  for (const { file, record } of folder.projects) {
    const checked = checkStoredProjectFile(record);
    if (checked.kind === "reject") {
      console.error(`[projects] ${file} is not usable: ${checked.reason}`);
      unusable.push(file);
      continue;
    }
    const { id, lastModified } = checked.record;
    const other = byId.get(id);
    // Two files of one project (one a tool wrote under another name): the newer counts.
    if (other && other.record.lastModified >= lastModified) continue;
    byId.set(id, { record: checked.record, file, clean: !checked.repaired && !checked.migrated });
    if (checked.repaired) repaired.set(id, file);
  }
  const stored = new Map<string, ProjectRecord>();
  for (const [id, { record, clean }] of byId) if (clean) stored.set(id, record);
  return {
    records: [...byId.values()].map((entry) => entry.record),
    stored,
    repaired,
    unusable,
    activeProjectId: storedActiveProjectId(folder.active),
  };
}

/**
 * Fills the project store from the projects folder and starts keeping the
 * folder in step with it (see persistProjects). On the way, files that
 * cannot be used are moved aside where nothing writes over them, and
 * projects an older install left in local storage are moved into the folder:
 * of a project in both places the newer by `lastModified` stays, and the
 * local-storage key goes once the folder holds what it brought.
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

    const persistence = persistProjects({
      store,
      files,
      stored: found.stored,
      storedActiveProjectId: found.activeProjectId,
      heldBack,
      notices,
    });
    void Promise.all(brought.map((id) => persistence.settled(id))).then((outcomes) => {
      if (outcomes.every((outcome) => outcome.ok)) legacy.remove();
    });
    return persistence;
  };

  const writes = open().catch((err: unknown) => {
    console.error("[projects] the stored projects could not be opened; nothing is saved:", err);
    markLoaded();
    return blocked(`The saved workflows could not be opened: ${String(err)}`);
  });
  return { loaded, writes };
}
