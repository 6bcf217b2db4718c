import { invoke } from "../../app/invoke";
import { wellFormedJson } from "../../app/wellFormedText";
import type { ProjectRecord } from "../types";
import {
  activeProjectRecord,
  projectFileRecord,
  type StoredActiveProject,
  type StoredProjectFile,
} from "./storedProjects";

/** What the projects folder holds, as the backend read it (nothing checked yet). */
export type ProjectFolder = {
  /** The folder's absolute path. */
  folder: string;
  /** Every project file whose text is a JSON object. */
  projects: { file: string; record: unknown }[];
  /** The files that are not. */
  unreadable: { file: string; reason: string }[];
  /** The open project's record, or null when there is none. */
  active: unknown;
};

/**
 * What a project file says of its workflow, as the backend read it (nothing
 * checked yet): its `version`, and when its `state` is an object, that
 * object's values the home page lists by (an object there stands as `{}`,
 * a list as `[]`) and how many nodes and edges it lists where those are lists.
 */
export type ProjectSummary = {
  version?: unknown;
  state?: {
    id?: unknown;
    name?: unknown;
    createdAt?: unknown;
    lastModified?: unknown;
    nodeCount?: number;
    edgeCount?: number;
  };
};

/** The projects folder as listed: each file's summary instead of its record. */
export type ProjectListing = Omit<ProjectFolder, "projects"> & {
  projects: { file: string; bytes: number; summary: ProjectSummary }[];
};

/** Records read by the names the listing gave. */
export type ProjectReads = {
  projects: { file: string; record: unknown }[];
  /** Files that are no longer a JSON object. */
  unreadable: { file: string; reason: string }[];
  /** Files no longer there. */
  gone: string[];
};

/**
 * Where the project store keeps its records: one file per project in the
 * app's data folder, written by the backend (see docs/bridge.md). Each call
 * rejects with the backend's error text.
 */
export type ProjectFiles = {
  load(): Promise<ProjectFolder>;
  /** The folder with what each file says of its workflow, read quickly whatever the records' size. */
  list(): Promise<ProjectListing>;
  /** The records of the files named. */
  read(files: readonly string[]): Promise<ProjectReads>;
  write(project: ProjectRecord): Promise<void>;
  /** Removes the project's file, and those of `found` (files seen holding it) that still hold it. */
  remove(id: string, found?: readonly string[]): Promise<void>;
  writeActive(activeProjectId: string | null): Promise<void>;
  /** Moves a file the store cannot use out of its way; gives where it is kept now. */
  setAside(file: string): Promise<string>;
};

// A task of its own, which a hidden page's timer throttling does not hold back.
function nextTurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export const projectFiles: ProjectFiles = {
  load: () => invoke<ProjectFolder>("load_projects"),
  list: () => invoke<ProjectListing>("list_projects"),
  read: (files) => invoke<ProjectReads>("read_projects", { req: { files } }),
  // A record goes as its JSON text, which the backend checks and writes as
  // it is. The text is made, then sent (which writes it into the argument's
  // text) in two turns of the page, not one that holds it twice as long.
  // Half a character in its texts becomes U+FFFD, which the backend takes.
  write: async (project) => {
    const record: StoredProjectFile = projectFileRecord(project);
    const text = wellFormedJson(JSON.stringify(record));
    await nextTurn();
    await invoke("write_project", { req: { id: project.id, text } });
  },
  remove: async (id, found = []) => {
    await invoke("delete_project", { req: found.length > 0 ? { id, files: found } : { id } });
  },
  writeActive: async (activeProjectId) => {
    const record: StoredActiveProject = activeProjectRecord(activeProjectId);
    await invoke("write_active_project", { req: { text: wellFormedJson(JSON.stringify(record)) } });
  },
  setAside: async (file) =>
    (await invoke<{ path: string }>("set_project_file_aside", { req: { file } })).path,
};
