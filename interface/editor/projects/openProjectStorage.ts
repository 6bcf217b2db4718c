import type { StoreApi } from "zustand";
import { readLegacyProjects, type LegacyProjects } from "./legacyProjects";
import type { ProjectFiles, ProjectListing } from "./projectFiles";
import { persistProjects, type ProjectWrites, type WriteNotices } from "./projectPersistence";
import {
  byNewestModified,
  checkStoredProjectFile,
  checkStoredProjectSummary,
  storedActiveProjectId,
  type PersistedProjects,
} from "./storedProjects";
import { setUnreadProjectReader, useUnreadProjects } from "./unreadProjects";
import { mergeNewestFirst, type WorkflowSummary } from "./workflowSummaries";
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
  /**
   * The first page can be drawn: the open project's record is in the store,
   * and every other stored project is in it or listed among the unread
   * (unreadProjects.ts), whose records follow.
   */
  listed: Promise<void>;
  /** The store holds every stored project. */
  loaded: Promise<void>;
  /** The store's writes, once they have started. */
  writes: Promise<ProjectWrites>;
};

type Options = {
  store: StoreApi<PersistedProjects>;
  files: ProjectFiles;
  storage: Storage;
  notices: StorageNotices;
  /**
   * Told of the records as they come into the store (all at once, or the
   * first page's, then each batch read behind it); the first page waits for
   * what it does with those in by then.
   */
  onRead?: (records: readonly ProjectRecord[]) => void | Promise<void>;
};

/** The name of the performance mark set once every stored record is in the store. */
export const PROJECTS_READ_MARK = "projects-read";

/** About how many bytes of records are asked for at once behind the first page. */
const READ_BATCH_BYTES = 2 * 1024 * 1024;
/** How many such reads are under way at once. */
const READS_AT_ONCE = 2;

type FileCheck<T> =
  | { kind: "accept"; id: string; lastModified: number; found: T }
  | { kind: "newer"; id: string | undefined }
  | { kind: "reject"; reason: string };

/**
 * Sorts a folder's files by what each check makes of them: the files nothing
 * can be made of, those of a newer version of the store (and the projects
 * they hold, which this one leaves alone: none of them is chosen), every
 * file holding each project, and of two files of one project (one a tool
 * wrote under another name) the newer, which counts.
 */
function sortProjectFiles<F extends { file: string }, T>(
  unreadable: readonly { file: string; reason: string }[],
  files: readonly F[],
  check: (file: F) => FileCheck<T>,
) {
  const chosen = new Map<string, { file: string; lastModified: number; found: T }>();
  const unusable = unreadable.map(({ file, reason }) => {
    console.error(`[projects] ${file} cannot be read: ${reason}`);
    return file;
  });
  const newer: string[] = [];
  const claimed = new Set<string>();
  const foundIn = new Map<string, string[]>();
  for (const entry of files) {
    const { file } = entry;
    const checked = check(entry);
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
    const { id, lastModified, found } = checked;
    foundIn.set(id, [...(foundIn.get(id) ?? []), file]);
    const other = chosen.get(id);
    if (other && other.lastModified >= lastModified) continue;
    chosen.set(id, { file, lastModified, found });
  }
  for (const id of claimed) chosen.delete(id);
  return { chosen, unusable, newer, claimed, foundIn };
}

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
  const { chosen, ...sorted } = sortProjectFiles(
    folder.unreadable,
    folder.projects,
    ({ record }) => {
      const checked = checkStoredProjectFile(record);
      if (checked.kind !== "accept") return checked;
      const { id, lastModified } = checked.record;
      return { kind: "accept", id, lastModified, found: checked };
    },
  );
  const repaired = new Map<string, string>();
  const stored = new Map<string, ProjectRecord>();
  for (const [id, { file, found }] of chosen) {
    if (found.repaired) repaired.set(id, file);
    else if (!found.migrated) stored.set(id, found.record);
  }
  return {
    records: [...chosen.values()].map((entry) => entry.found.record),
    stored,
    repaired,
    ...sorted,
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

type ListedProject = { file: string; bytes: number; summary: WorkflowSummary };

type FolderListing = {
  /** The project each usable file's summary says it holds: the one read, of two files of one project. */
  chosen: Map<string, ListedProject>;
  unusable: string[];
  newer: string[];
  claimed: Set<string>;
  foundIn: Map<string, string[]>;
  activeProjectId: string | null | undefined;
};

/** checkFolder's judgement, made from what each file says of its workflow. */
function checkListing(listing: ProjectListing): FolderListing {
  const { chosen, ...sorted } = sortProjectFiles(
    listing.unreadable,
    listing.projects,
    ({ file, bytes, summary }) => {
      const checked = checkStoredProjectSummary(summary);
      if (checked.kind !== "accept") return checked;
      const { id, lastModified } = checked.summary;
      return { kind: "accept", id, lastModified, found: { file, bytes, summary: checked.summary } };
    },
  );
  return {
    chosen: new Map([...chosen].map(([id, { found }]) => [id, found])),
    ...sorted,
    activeProjectId: storedActiveProjectId(listing.active),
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
 *
 * The folder is listed first, from what each file says of its workflow, and
 * the first page drawn from that with the open project's record; the other
 * records are read behind it, newest first, a project asked for
 * (whenProjectRead) before the rest. Projects under the older key are read
 * with the folder whole, before the first page, to be weighed against it.
 */
export function openProjectStorage({
  store,
  files,
  storage,
  notices,
  onRead = () => {},
}: Options): OpenedProjectStorage {
  let markListed!: () => void;
  const listed = new Promise<void>((resolve) => (markListed = resolve));
  let markLoaded!: () => void;
  const loaded = new Promise<void>((resolve) => (markLoaded = resolve));
  const allRead = () => {
    markListed();
    markLoaded();
    try {
      performance.mark(PROJECTS_READ_MARK);
    } catch {
      // a page without marks measures nothing
    }
  };
  // What is done with the records need not hold up the first page, nor make it fail.
  const tell = async (records: readonly ProjectRecord[]) => {
    try {
      await onRead(records);
    } catch (err) {
      console.error("[projects] records read could not be passed on:", err);
    }
  };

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

    // Without knowing what the folder holds, any write could replace a newer record.
    const notRead = async (err: unknown): Promise<ProjectWrites> => {
      const error = typeof err === "string" ? err : String(err);
      console.error("[projects] the projects folder cannot be read; nothing is saved:", error);
      store.setState({
        projects: [...(legacy.found?.projects ?? [])].sort(byNewestModified),
        activeProjectId: legacy.found?.activeProjectId ?? null,
      });
      await tell(store.getState().projects);
      allRead();
      notices.notRead(error);
      if (keptAside.length > 0) notices.keptAside(keptAside);
      return blocked(
        `The saved workflows could not be read, so nothing is written over them: ${error}`,
      );
    };

    if ((legacy.found?.projects.length ?? 0) > 0) {
      let folder: Awaited<ReturnType<ProjectFiles["load"]>>;
      try {
        folder = await files.load();
      } catch (err) {
        return notRead(err);
      }
      return openWhole(folder, legacy, keptAside);
    }
    let listing: ProjectListing;
    try {
      listing = await files.list();
    } catch (err) {
      return notRead(err);
    }
    return openListed(listing, legacy, keptAside);
  };

  // The files that cannot be used go aside before anything is written in
  // their place; one that cannot be moved keeps its project (`id`) from being
  // written at all.
  const settingAside =
    (folderPath: string, keptAside: string[], heldBack: Map<string, string>) =>
    async (file: string, id?: string): Promise<boolean> => {
      try {
        keptAside.push(await files.setAside(file));
        return true;
      } catch (err) {
        console.error(`[projects] ${file} could not be set aside:`, err);
        keptAside.push(`${folderPath}/${file} (left as it was)`);
        if (id !== undefined) {
          heldBack.set(
            id,
            `Its stored file could not be kept aside, so it is not replaced: ${err}`,
          );
        }
        return false;
      }
    };

  const tellOfNewer = (folderPath: string, newer: string[]) => {
    const untold = newerFilesToTell(storage, newer);
    if (untold.length > 0) notices.newerVersion(untold.map((file) => `${folderPath}/${file}`));
  };

  // Every record read before the first page, weighed against the older key's.
  const openWhole = async (
    folder: Awaited<ReturnType<ProjectFiles["load"]>>,
    legacy: LegacyProjects,
    keptAside: string[],
  ): Promise<ProjectWrites> => {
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
    await tell(store.getState().projects);
    allRead();

    const heldBack = new Map<string, string>();
    const setAside = settingAside(folder.folder, keptAside, heldBack);
    await Promise.all([
      ...found.unusable.map((file) => setAside(file)),
      ...[...found.repaired].map(async ([id, file]) => {
        if (!(await setAside(file, id))) found.stored.set(id, records.get(id)!);
      }),
    ]);
    if (keptAside.length > 0) notices.keptAside(keptAside);
    tellOfNewer(folder.folder, found.newer);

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

  // The first page from the listing; the records behind it.
  const openListed = async (
    listing: ProjectListing,
    legacy: LegacyProjects,
    keptAside: string[],
  ): Promise<ProjectWrites> => {
    const found = checkListing(listing);
    const heldBack = new Map<string, string>();
    const setAside = settingAside(listing.folder, keptAside, heldBack);
    // Newest first; a stable sort keeps the folder's order on equal times.
    const waiting = [...found.chosen.values()].sort(
      (a, b) => b.summary.lastModified - a.summary.lastModified,
    );
    const pending = new Map(waiting.map((entry) => [entry.summary.id, entry]));
    useUnreadProjects.setState({ summaries: waiting.map((entry) => entry.summary) });
    const legacyActive = legacy.found?.activeProjectId;
    store.setState({
      projects: [],
      activeProjectId:
        typeof legacyActive === "string" ? legacyActive : (found.activeProjectId ?? null),
    });
    // Nothing is written in the place of a file set aside before it is.
    await Promise.all(found.unusable.map((file) => setAside(file)));

    const persistence = persistProjects({
      store,
      files,
      stored: new Map(),
      storedActiveProjectId: found.activeProjectId,
      heldBack,
      foundIn: found.foundIn,
      notices,
    });
    const leaveKey = legacyKeyLeaving(store, legacy, []);

    // Each record is checked in full as it comes; it takes the place of its
    // summary (or the summary goes, when the record turns out not usable).
    const take = async (
      asked: readonly ListedProject[],
      read: Awaited<ReturnType<ProjectFiles["read"]>>,
    ) => {
      const byFile = new Map(asked.map((entry) => [entry.file, entry]));
      const taken: ProjectRecord[] = [];
      const adopted: ProjectRecord[] = [];
      const setsAside: Promise<unknown>[] = [];
      for (const { file, record } of read.projects) {
        const entry = byFile.get(file);
        if (!entry) continue;
        const checked = checkStoredProjectFile(record);
        const id = entry.summary.id;
        if (checked.kind === "accept" && checked.record.id !== id) {
          // Written anew since it was listed (by a tool): read at the next start.
          console.error(`[projects] ${file} holds another project than it was listed with`);
        } else if (checked.kind === "accept") {
          if (checked.repaired) {
            setsAside.push(
              setAside(file, id).then((moved) => {
                if (!moved) adopted.push(checked.record);
                taken.push(checked.record);
              }),
            );
            continue;
          }
          if (!checked.migrated) adopted.push(checked.record);
          taken.push(checked.record);
        } else if (checked.kind === "newer") {
          // Rewritten by a newer version since it was listed: left to it.
          console.error(`[projects] ${file} is of a newer version; it is left as it is`);
          found.newer.push(file);
        } else {
          console.error(`[projects] ${file} is not usable: ${checked.reason}`);
          setsAside.push(setAside(file));
        }
      }
      for (const { file, reason } of read.unreadable) {
        if (!byFile.has(file)) continue;
        console.error(`[projects] ${file} cannot be read: ${reason}`);
        setsAside.push(setAside(file));
      }
      for (const file of read.gone) console.error(`[projects] ${file} is gone`);
      await Promise.all(setsAside);
      bringIn(asked, taken, adopted);
      await tell(taken);
    };

    const bringIn = (
      asked: readonly ListedProject[],
      taken: ProjectRecord[],
      adopted: readonly ProjectRecord[],
    ) => {
      persistence.adopt(adopted);
      const done = new Set(asked.map((entry) => entry.summary.id));
      const { summaries } = useUnreadProjects.getState();
      useUnreadProjects.setState({ summaries: summaries.filter((s) => !done.has(s.id)) });
      if (taken.length > 0) {
        store.setState({
          projects: mergeNewestFirst(store.getState().projects, taken.sort(byNewestModified)),
        });
      }
    };

    // One read of the named projects; a read that fails is tried once more,
    // then its projects are dropped from the list (their files stay as they are).
    const reading = new Map<string, Promise<void>>();
    const readNow = (asked: ListedProject[]): Promise<void> => {
      for (const entry of asked) pending.delete(entry.summary.id);
      const names = asked.map((entry) => entry.file);
      const done = (async () => {
        let read: Awaited<ReturnType<ProjectFiles["read"]>>;
        try {
          read = await files.read(names).catch(() => files.read(names));
        } catch (err) {
          console.error("[projects] stored workflows could not be read; they are not listed:", err);
          bringIn(asked, [], []);
          return;
        }
        await take(asked, read);
      })();
      for (const entry of asked) reading.set(entry.summary.id, done);
      return done;
    };

    setUnreadProjectReader((id) => {
      const entry = pending.get(id);
      if (entry) return readNow([entry]);
      return reading.get(id) ?? Promise.resolve();
    });

    // The open project before the first page.
    const active = store.getState().activeProjectId;
    const first = active === null ? undefined : pending.get(active);
    if (first) await readNow([first]);
    markListed();

    // Those before `next` in `waiting` are all asked for already.
    let next = 0;
    const nextBatch = (): ListedProject[] => {
      const batch: ListedProject[] = [];
      let bytes = 0;
      for (; next < waiting.length; next++) {
        const entry = waiting[next]!;
        if (!pending.has(entry.summary.id)) continue;
        if (batch.length > 0 && bytes + entry.bytes > READ_BATCH_BYTES) break;
        batch.push(entry);
        bytes += entry.bytes;
      }
      return batch;
    };
    const readOn = async () => {
      for (let batch = nextBatch(); batch.length > 0; batch = nextBatch()) await readNow(batch);
    };
    void (async () => {
      await Promise.all(Array.from({ length: READS_AT_ONCE }, readOn));
      // Those asked for on their own may still be on their way.
      await Promise.all(reading.values());
      setUnreadProjectReader(null);
      allRead();
      if (keptAside.length > 0) notices.keptAside(keptAside);
      tellOfNewer(listing.folder, found.newer);
    })();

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
    allRead();
    return blocked(`The saved workflows could not be opened: ${String(err)}`);
  });
  return { listed, loaded, writes };
}
