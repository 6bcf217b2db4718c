import { vi } from "vitest";
import type {
  ProjectFiles,
  ProjectFolder,
  ProjectListing,
  ProjectReads,
  ProjectSummary,
} from "../editor/projects/projectFiles";
import type { ProjectRecord } from "../editor/types";

// An object or a list stands as its kind in a summary.
const kind = (value: unknown) =>
  Array.isArray(value) ? [] : value !== null && typeof value === "object" ? {} : value;

/** What the backend's listing says of a project file's JSON object (`list_projects`). */
export function listedSummary(parsed: Record<string, unknown>): ProjectSummary {
  const summary: ProjectSummary = {};
  if ("version" in parsed) summary.version = kind(parsed.version);
  const state = parsed.state;
  if (state !== null && typeof state === "object" && !Array.isArray(state)) {
    const fields = state as Record<string, unknown>;
    const listed: NonNullable<ProjectSummary["state"]> = {};
    for (const key of ["id", "name", "createdAt", "lastModified"] as const) {
      if (key in fields) listed[key] = kind(fields[key]);
    }
    if (Array.isArray(fields.nodes)) listed.nodeCount = fields.nodes.length;
    if (Array.isArray(fields.edges)) listed.edgeCount = fields.edges.length;
    summary.state = listed;
  }
  return summary;
}

/**
 * The backend's projects folder in memory: file name -> text, read and
 * written the way the project commands do (one JSON object per file, texts
 * that are no JSON object listed as unreadable; a delete removes the
 * project's own file and each named file that holds the project).
 * `failWrites` makes writes fail with the backend's kind of text (all, or
 * those of some projects); `hold` keeps writes waiting until released, and
 * `holdReads` the reads of records.
 * Every call is recorded.
 */
export function createFakeProjectFolder(
  folder = "/home/me/.local/share/app.vellarion.desktop/projects",
) {
  const files = new Map<string, string>();
  const calls: string[] = [];
  let failure: string | null = null;
  let failing: ReadonlySet<string> | null = null;
  let loadFailure: string | null = null;
  let held: { release: () => void; promise: Promise<void> } | null = null;
  let readsHeld: { promise: Promise<void> } | null = null;
  let readFailures = 0;
  const setAsideFailures = new Set<string>();

  const fileOf = (id: string) => `project-${id}.json`;
  const settle = async (id?: string) => {
    if (held) await held.promise;
    if (failure !== null && (failing === null || (id !== undefined && failing.has(id)))) {
      throw failure;
    }
  };
  const holds = (file: string, id: string) => {
    try {
      return (
        (JSON.parse(files.get(file) ?? "null") as { state?: { id?: unknown } })?.state?.id === id
      );
    } catch {
      return false;
    }
  };

  const parseFile = (text: string): { value: Record<string, unknown> } | { reason: string } => {
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return { reason: "parse error" };
    }
    if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) {
      return { reason: "not a JSON object" };
    }
    return { value: parsed as Record<string, unknown> };
  };

  const api: ProjectFiles = {
    list: vi.fn(async (): Promise<ProjectListing> => {
      calls.push("list");
      if (loadFailure !== null) throw loadFailure;
      const result: ProjectListing = { folder, projects: [], unreadable: [], active: null };
      for (const [file, text] of [...files].sort(([a], [b]) => a.localeCompare(b))) {
        if (!file.endsWith(".json")) continue;
        const parsed = parseFile(text);
        if ("reason" in parsed) result.unreadable.push({ file, reason: parsed.reason });
        else if (file === "active.json") result.active = parsed.value;
        else
          result.projects.push({ file, bytes: text.length, summary: listedSummary(parsed.value) });
      }
      return result;
    }),
    read: vi.fn(async (names: readonly string[]): Promise<ProjectReads> => {
      calls.push(`read ${names.join(" ")}`);
      if (readsHeld) await readsHeld.promise;
      if (readFailures > 0) {
        readFailures--;
        throw "The bridge went away";
      }
      if (loadFailure !== null) throw loadFailure;
      const result: ProjectReads = { projects: [], unreadable: [], gone: [] };
      for (const file of names) {
        const text = files.get(file);
        if (text === undefined) {
          result.gone.push(file);
          continue;
        }
        const parsed = parseFile(text);
        if ("reason" in parsed) result.unreadable.push({ file, reason: parsed.reason });
        else result.projects.push({ file, record: parsed.value });
      }
      return result;
    }),
    load: vi.fn(async (): Promise<ProjectFolder> => {
      calls.push("load");
      if (loadFailure !== null) throw loadFailure;
      const result: ProjectFolder = { folder, projects: [], unreadable: [], active: null };
      for (const [file, text] of [...files].sort(([a], [b]) => a.localeCompare(b))) {
        // Files set aside are no longer read.
        if (!file.endsWith(".json")) continue;
        let parsed: unknown;
        try {
          parsed = JSON.parse(text);
        } catch {
          result.unreadable.push({ file, reason: "parse error" });
          continue;
        }
        if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) {
          result.unreadable.push({ file, reason: "not a JSON object" });
        } else if (file === "active.json") {
          result.active = parsed;
        } else {
          result.projects.push({ file, record: parsed });
        }
      }
      return result;
    }),
    write: vi.fn(async (project: ProjectRecord) => {
      calls.push(`write ${project.id}`);
      const text = JSON.stringify({ state: project, version: 1 });
      await settle(project.id);
      files.set(fileOf(project.id), text);
    }),
    remove: vi.fn(async (id: string, named: readonly string[] = []) => {
      calls.push(named.length > 0 ? `remove ${id} ${named.join(" ")}` : `remove ${id}`);
      await settle(id);
      files.delete(fileOf(id));
      for (const file of named) if (holds(file, id)) files.delete(file);
    }),
    writeActive: vi.fn(async (activeProjectId: string | null) => {
      calls.push(`active ${activeProjectId}`);
      const text = JSON.stringify({ state: { activeProjectId }, version: 1 });
      await settle();
      files.set("active.json", text);
    }),
    setAside: vi.fn(async (file: string) => {
      calls.push(`aside ${file}`);
      if (setAsideFailures.has(file))
        throw `Failed to set ${folder}/${file} aside: Permission denied`;
      const text = files.get(file);
      if (text === undefined) throw `Project file not found: ${folder}/${file}`;
      files.delete(file);
      files.set(`${file}.unreadable-1`, text);
      return `${folder}/${file}.unreadable-1`;
    }),
  };

  return {
    api,
    files,
    calls,
    fileOf,
    /** Puts a project in the folder as the app writes it. */
    put(project: ProjectRecord, version = 1) {
      files.set(fileOf(project.id), JSON.stringify({ state: project, version }));
    },
    /** The project a file holds, or undefined. */
    stored(id: string): ProjectRecord | undefined {
      const text = files.get(fileOf(id));
      return text === undefined ? undefined : (JSON.parse(text) as { state: ProjectRecord }).state;
    },
    /** Writes (of the given projects only, when ids are given) fail with `error`; null ends it. */
    failWrites(error: string | null, ids?: string[]) {
      failure = error;
      failing = ids ? new Set(ids) : null;
    },
    failLoad(error: string | null) {
      loadFailure = error;
    },
    failSetAside(file: string) {
      setAsideFailures.add(file);
    },
    /** Keeps every read of records waiting until the returned function is called. */
    holdReads(): () => void {
      let release!: () => void;
      const promise = new Promise<void>((resolve) => (release = resolve));
      readsHeld = { promise };
      return () => {
        readsHeld = null;
        release();
      };
    },
    /** The next `count` reads of records fail. */
    failReads(count: number) {
      readFailures = count;
    },
    /** Keeps every write waiting until the returned function is called. */
    hold(): () => void {
      let release!: () => void;
      const promise = new Promise<void>((resolve) => (release = resolve));
      held = {
        promise,
        release: () => {
          held = null;
          release();
        },
      };
      return held.release;
    },
  };
}

export type FakeProjectFolder = ReturnType<typeof createFakeProjectFolder>;
