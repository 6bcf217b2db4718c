import type { StoreApi } from "zustand";
import type { ProjectFiles } from "./projectFiles";
import type { PersistedProjects } from "./storedProjects";
import type { ProjectRecord } from "../types";

export type WriteOutcome = { ok: true } | { ok: false; error: string };

export type ProjectWrites = {
  /**
   * Resolves once every write of this project asked for so far has ended,
   * with the outcome of the last one (its record, or its removal).
   */
  settled: (id: string) => Promise<WriteOutcome>;
  /**
   * Resolves once every write asked for so far, of every project and of the
   * open project's id, has ended, whatever its outcome.
   */
  allSettled: () => Promise<void>;
  stop: () => void;
};

/** The writes, and records read later that the folder holds as they are. */
export type ProjectPersistence = ProjectWrites & {
  /**
   * Records read from the folder after the writes began, unchanged: to be
   * told before they come into the store, so that they are not written back.
   */
  adopt: (records: readonly ProjectRecord[]) => void;
};

/** Told of each write's end; `key` is the project's id, or "active" for the open project's. */
export type WriteNotices = {
  failed: (key: string, error: string) => void;
  succeeded: (key: string) => void;
};

export type PersistenceOptions = {
  store: StoreApi<PersistedProjects>;
  files: ProjectFiles;
  /** The records the folder holds as they are in the store now (unchanged since read). */
  stored: ReadonlyMap<string, ProjectRecord>;
  /** The open project's id as its file holds it; undefined when the file said nothing usable. */
  storedActiveProjectId: string | null | undefined;
  /** Projects that are never written (they may still be removed), with the reason a save of theirs gives. */
  heldBack?: ReadonlyMap<string, string>;
  /**
   * The files the folder was found to hold each project in (a second copy,
   * or a name not its own, among them): a removal takes them all.
   */
  foundIn?: ReadonlyMap<string, readonly string[]>;
  notices: WriteNotices;
};

/** One file's writes, one at a time; of those waiting, only the latest is made. */
class Lane {
  private running = false;
  private next: (() => Promise<void>) | null = null;
  private last: WriteOutcome = { ok: true };
  private waiters: ((outcome: WriteOutcome) => void)[] = [];

  constructor(
    private readonly key: string,
    private readonly notices: WriteNotices,
  ) {}

  push(write: () => Promise<void>): void {
    this.next = write;
    if (!this.running) void this.drain();
  }

  settled(): Promise<WriteOutcome> {
    if (!this.running && !this.next) return Promise.resolve(this.last);
    return new Promise((resolve) => this.waiters.push(resolve));
  }

  private async drain(): Promise<void> {
    this.running = true;
    while (this.next) {
      const write = this.next;
      this.next = null;
      try {
        await write();
        this.last = { ok: true };
        this.notices.succeeded(this.key);
      } catch (err) {
        const error = typeof err === "string" ? err : String(err);
        this.last = { ok: false, error };
        console.error("[projects] could not save:", error);
        this.notices.failed(this.key, error);
      }
    }
    this.running = false;
    const waiters = this.waiters;
    this.waiters = [];
    for (const resolve of waiters) resolve(this.last);
  }
}

/**
 * Keeps the projects folder in step with the project store, whoever changes
 * it: after each change, each record that is not the one last written for its
 * id is written (that record only), each id the store no longer holds is
 * removed, and the open project's id is written when it changed. A write that
 * fails leaves the file as it was and is tried again at the store's next
 * change; the record stays in the store meanwhile.
 */
export function persistProjects({
  store,
  files,
  stored,
  storedActiveProjectId,
  heldBack = new Map(),
  foundIn: found = new Map(),
  notices,
}: PersistenceOptions): ProjectPersistence {
  const foundIn = new Map(found);
  // What each file holds (`written`), and what it will hold once its lane has
  // drained (`wanted`: null for a removal).
  const written = new Map(stored);
  const wanted = new Map<string, ProjectRecord | null>(stored);
  const lanes = new Map<string, Lane>();
  const activeLane = new Lane("active", notices);
  let writtenActive = storedActiveProjectId;
  let wantedActive = storedActiveProjectId;
  let syncPending = false;

  // After a failed write the file holds what it held: the record is written
  // again at the next change.
  const forgetWish = (id: string) => {
    if (written.has(id)) wanted.set(id, written.get(id)!);
    else wanted.delete(id);
  };

  const laneOf = (id: string) => {
    let lane = lanes.get(id);
    if (!lane) lanes.set(id, (lane = new Lane(id, notices)));
    return lane;
  };

  function write(project: ProjectRecord): void {
    wanted.set(project.id, project);
    laneOf(project.id).push(async () => {
      try {
        await files.write(project);
      } catch (err) {
        if (wanted.get(project.id) === project) forgetWish(project.id);
        throw err;
      }
      written.set(project.id, project);
    });
  }

  function remove(id: string): void {
    wanted.set(id, null);
    laneOf(id).push(async () => {
      try {
        await files.remove(id, foundIn.get(id) ?? []);
      } catch (err) {
        if (wanted.get(id) === null) forgetWish(id);
        throw err;
      }
      foundIn.delete(id);
      written.delete(id);
      if (wanted.get(id) === null) wanted.delete(id);
    });
  }

  function writeActive(activeProjectId: string | null): void {
    wantedActive = activeProjectId;
    activeLane.push(async () => {
      try {
        await files.writeActive(activeProjectId);
      } catch (err) {
        if (wantedActive === activeProjectId) wantedActive = writtenActive;
        throw err;
      }
      writtenActive = activeProjectId;
    });
  }

  function sync(): void {
    syncPending = false;
    const { projects, activeProjectId } = store.getState();
    const held = new Set(projects.map((project) => project.id));
    for (const project of projects) {
      if (wanted.get(project.id) !== project && !heldBack.has(project.id)) write(project);
    }
    for (const [id, record] of wanted) {
      if (record !== null && !held.has(id)) remove(id);
    }
    if (activeProjectId !== wantedActive) writeActive(activeProjectId);
  }

  const unsubscribe = store.subscribe((state, previous) => {
    if (syncPending) return;
    if (
      state.projects === previous.projects &&
      state.activeProjectId === previous.activeProjectId
    ) {
      return;
    }
    // Changes made together (a new project made active) are written together.
    syncPending = true;
    queueMicrotask(() => syncPending && sync());
  });
  sync();

  return {
    settled: (id) => {
      if (syncPending) sync();
      const reason = heldBack.get(id);
      if (reason !== undefined) return Promise.resolve({ ok: false, error: reason });
      return lanes.get(id)?.settled() ?? Promise.resolve({ ok: true });
    },
    allSettled: async () => {
      if (syncPending) sync();
      await Promise.all([...lanes.values(), activeLane].map((lane) => lane.settled()));
    },
    stop: unsubscribe,
    adopt: (records) => {
      for (const record of records) {
        written.set(record.id, record);
        wanted.set(record.id, record);
      }
    },
  };
}
