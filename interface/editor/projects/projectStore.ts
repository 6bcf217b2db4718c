import { create } from "zustand";
import { patchChangesData } from "./patchChangesData";
import { byNewestModified, type PersistedProjects } from "./storedProjects";
import { useUnreadProjects } from "./unreadProjects";
import {
  defaultViewport,
  untitledWorkflowName,
  type NodeDataPatch,
  type ProjectRecord,
  type WorkflowNodeData,
} from "../types";

export type ProjectState = PersistedProjects & {
  setActiveProjectId: (id: string | null) => void;
  /** New records go first; a known record is replaced and the list re-sorted, newest first. */
  upsertProject: (project: ProjectRecord) => void;
  /** Creates an empty project, puts it first and makes it active; gives its id. */
  createProject: (name?: string) => string;
  deleteProject: (id: string) => void;
  renameProject: (id: string, name: string) => void;
  /** Copies a project, puts the copy first and makes it active; gives its id, or null. */
  duplicateProject: (id: string) => string | null;
  /**
   * Writes the patch's keys over the data of one node of one stored project
   * (a shallow merge), which counts as modified now and moves to the front;
   * a write that leaves the node running (a run's progress) keeps the
   * project's time and place, and the run's end moves it. A project or node
   * not in the list, or a patch that changes nothing, changes nothing.
   */
  updateProjectNode: (projectId: string, nodeId: string, patch: NodeDataPatch) => void;
};

function withUpsert(projects: readonly ProjectRecord[], project: ProjectRecord): ProjectRecord[] {
  const index = projects.findIndex((p) => p.id === project.id);
  if (index < 0) return [project, ...projects];
  const next = projects.slice();
  next[index] = project;
  // Array.prototype.sort is stable: equal times keep their order.
  return next.sort(byNewestModified);
}

/** The newest project's id, of those given and those still being read at start. */
function newestOf(projects: readonly ProjectRecord[]): string | null {
  const unread = useUnreadProjects.getState().summaries[0];
  const read = projects[0];
  if (read && (!unread || read.lastModified >= unread.lastModified)) return read.id;
  return unread?.id ?? null;
}

/**
 * Every saved workflow and which one is open. The stored projects are read
 * into it at start, and each change is written back record by record
 * (projectStorage.ts).
 */
export const useProjectStore = create<ProjectState>()((set, get) => ({
  projects: [],
  activeProjectId: null,

  setActiveProjectId: (id) => set({ activeProjectId: id }),

  upsertProject: (project) => set({ projects: withUpsert(get().projects, project) }),

  createProject: (name) => {
    const now = Date.now();
    const trimmed = (name ?? "").trim();
    const project: ProjectRecord = {
      id: crypto.randomUUID(),
      name: trimmed === "" ? untitledWorkflowName : trimmed,
      createdAt: now,
      lastModified: now,
      nodes: [],
      edges: [],
      viewport: { ...defaultViewport },
    };
    set({ projects: [project, ...get().projects], activeProjectId: project.id });
    return project.id;
  },

  deleteProject: (id) => {
    const { projects, activeProjectId } = get();
    if (!projects.some((p) => p.id === id)) return;
    const remaining = projects.filter((p) => p.id !== id);
    set({
      projects: remaining,
      activeProjectId: activeProjectId === id ? newestOf(remaining) : activeProjectId,
    });
  },

  renameProject: (id, name) => {
    const trimmed = name.trim();
    const project = get().projects.find((p) => p.id === id);
    if (trimmed === "" || !project) return;
    get().upsertProject({ ...project, name: trimmed, lastModified: Date.now() });
  },

  duplicateProject: (id) => {
    const source = get().projects.find((p) => p.id === id);
    if (!source) return null;
    const now = Date.now();
    const copy: ProjectRecord = {
      ...source,
      id: crypto.randomUUID(),
      name: `${source.name} (Copy)`,
      createdAt: now,
      lastModified: now,
      nodes: JSON.parse(JSON.stringify(source.nodes)) as ProjectRecord["nodes"],
      edges: JSON.parse(JSON.stringify(source.edges)) as ProjectRecord["edges"],
      viewport: source.viewport ? { ...source.viewport } : { ...defaultViewport },
    };
    set({ projects: [copy, ...get().projects], activeProjectId: copy.id });
    return copy.id;
  },

  updateProjectNode: (projectId, nodeId, patch) => {
    const project = get().projects.find((p) => p.id === projectId);
    const node = project?.nodes.find((n) => n.id === nodeId);
    if (!project || !node || !patchChangesData(node.data, patch)) return;
    const patched = { ...node, data: { ...node.data, ...patch } as WorkflowNodeData };
    get().upsertProject({
      ...project,
      lastModified: patched.data.runState === "running" ? project.lastModified : Date.now(),
      nodes: project.nodes.map((n) => (n === node ? patched : n)),
    });
  },
}));
