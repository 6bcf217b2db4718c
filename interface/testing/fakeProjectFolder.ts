import { vi } from "vitest";
import type { ProjectFiles, ProjectFolder } from "../editor/projects/projectFiles";
import type { ProjectRecord } from "../editor/types";

/**
 * The backend's projects folder in memory: file name -> text, read and
 * written the way the project commands do (one JSON object per file, texts
 * that are no JSON object listed as unreadable). `failNext` makes writes
 * fail with the backend's kind of text; `hold` keeps writes waiting until
 * released. Every call is recorded.
 */
export function createFakeProjectFolder(
  folder = "/home/me/.local/share/app.vellarion.desktop/projects",
) {
  const files = new Map<string, string>();
  const calls: string[] = [];
  let failure: string | null = null;
  let loadFailure: string | null = null;
  let held: { release: () => void; promise: Promise<void> } | null = null;
  const setAsideFailures = new Set<string>();

  const fileOf = (id: string) => `project-${id}.json`;
  const settle = async () => {
    if (held) await held.promise;
    if (failure !== null) throw failure;
  };

  const api: ProjectFiles = {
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
      await settle();
      files.set(fileOf(project.id), text);
    }),
    remove: vi.fn(async (id: string) => {
      calls.push(`remove ${id}`);
      await settle();
      files.delete(fileOf(id));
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
    failWrites(error: string | null) {
      failure = error;
    },
    failLoad(error: string | null) {
      loadFailure = error;
    },
    failSetAside(file: string) {
      setAsideFailures.add(file);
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
