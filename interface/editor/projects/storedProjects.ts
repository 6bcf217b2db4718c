import { isRecord, type StoredRecordCheck } from "../../app/persistedStorage";
import type { ProjectSummary } from "./projectFiles";
import type { WorkflowSummary } from "./workflowSummaries";
import {
  defaultViewport,
  type ProjectRecord,
  type WorkflowEdge,
  type WorkflowNode,
} from "../types";

export const PROJECTS_STORE_VERSION = 1;

/** The persisted part of the project store. */
export type PersistedProjects = {
  projects: ProjectRecord[];
  activeProjectId: string | null;
};

/** Newest-modified first; with a stable sort, equal times keep their order. */
export function byNewestModified(a: ProjectRecord, b: ProjectRecord): number {
  return b.lastModified - a.lastModified;
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function isNode(value: unknown): value is WorkflowNode {
  return (
    isRecord(value) &&
    typeof value.id === "string" &&
    isRecord(value.data) &&
    isRecord(value.position) &&
    isFiniteNumber(value.position.x) &&
    isFiniteNumber(value.position.y)
  );
}

function isEdge(value: unknown): value is WorkflowEdge {
  return (
    isRecord(value) &&
    typeof value.id === "string" &&
    typeof value.source === "string" &&
    typeof value.target === "string"
  );
}

function isViewport(value: unknown): boolean {
  return (
    isRecord(value) &&
    isFiniteNumber(value.x) &&
    isFiniteNumber(value.y) &&
    isFiniteNumber(value.zoom)
  );
}

type RecordCheck = { record: ProjectRecord; repaired: boolean } | null;

/**
 * A stored project as the canvas and the home page can use it. Nodes, edges
 * or fields they would trip over are dropped or reset; a record without an
 * id, a name or node and edge lists is not usable at all. `createdAt` is left
 * to the version migration.
 */
function checkProject(value: unknown): RecordCheck {
  if (!isRecord(value)) return null;
  if (typeof value.id !== "string" || typeof value.name !== "string") return null;
  if (!Array.isArray(value.nodes) || !Array.isArray(value.edges)) return null;
  let repaired = false;
  let record: Record<string, unknown> = value;
  const nodes = value.nodes.filter(isNode);
  const edges = value.edges.filter(isEdge);
  if (nodes.length !== value.nodes.length || edges.length !== value.edges.length) {
    record = { ...record, nodes, edges };
    repaired = true;
  }
  if (!isFiniteNumber(value.lastModified)) {
    const lastModified = isFiniteNumber(value.createdAt) ? value.createdAt : Date.now();
    record = { ...record, lastModified };
    repaired = true;
  }
  if (!isViewport(value.viewport)) {
    record = { ...record, viewport: { ...defaultViewport } };
    repaired = true;
  }
  return { record: record as ProjectRecord, repaired };
}

function unknownVersion(version: unknown): boolean {
  return (
    version !== undefined &&
    (!isFiniteNumber(version) || version < 0 || version > PROJECTS_STORE_VERSION)
  );
}

/** One project as its own file holds it: the record and the store's version. */
export type StoredProjectFile = { state: ProjectRecord; version: number };

/** Which project is open, as its file holds it. */
export type StoredActiveProject = { state: { activeProjectId: string | null }; version: number };

export function projectFileRecord(project: ProjectRecord): StoredProjectFile {
  return { state: project, version: PROJECTS_STORE_VERSION };
}

export function activeProjectRecord(activeProjectId: string | null): StoredActiveProject {
  return { state: { activeProjectId }, version: PROJECTS_STORE_VERSION };
}

/**
 * What the store makes of one project file: a record to use (`repaired`
 * when parts were dropped or fixed, so the original is kept aside before it
 * is written again; `migrated` when it is of an older version and is to be
 * written back as the current one), a record of a newer version of the
 * store, which this one leaves as it is (with the id it names, if any), or
 * nothing usable.
 */
export type ProjectFileCheck =
  | { kind: "accept"; record: ProjectRecord; repaired: boolean; migrated: boolean }
  | { kind: "newer"; id: string | undefined }
  | { kind: "reject"; reason: string };

export function checkStoredProjectFile(parsed: unknown): ProjectFileCheck {
  if (!isRecord(parsed) || !isRecord(parsed.state)) {
    return { kind: "reject", reason: "no state object" };
  }
  const { version } = parsed;
  if (isFiniteNumber(version) && version > PROJECTS_STORE_VERSION) {
    return { kind: "newer", id: typeof parsed.state.id === "string" ? parsed.state.id : undefined };
  }
  if (unknownVersion(parsed.version)) {
    return { kind: "reject", reason: `unknown version ${JSON.stringify(parsed.version)}` };
  }
  const checked = checkProject(parsed.state);
  if (!checked) return { kind: "reject", reason: "not a usable project" };
  const migrated = parsed.version !== PROJECTS_STORE_VERSION;
  const record = migrated
    ? migrateStoredProjects({ projects: [checked.record], activeProjectId: null }).projects[0]!
    : checked.record;
  return { kind: "accept", record, repaired: checked.repaired, migrated };
}

/**
 * What the store will make of a project file, judged from what the file says
 * of its workflow (its summary) as checkStoredProjectFile judges the whole
 * record: the same files are of a newer version or not usable at all, and a
 * usable one is listed by the time and name its record will have. What a
 * summary does not show (nodes or edges to drop, the view) is mended once
 * the record is read; a node count may then come out lower.
 */
export type ProjectSummaryCheck =
  | { kind: "accept"; summary: WorkflowSummary }
  | { kind: "newer"; id: string | undefined }
  | { kind: "reject"; reason: string };

export function checkStoredProjectSummary(listed: ProjectSummary): ProjectSummaryCheck {
  const state: unknown = isRecord(listed) ? listed.state : undefined;
  if (!isRecord(state)) return { kind: "reject", reason: "no state object" };
  const { version } = listed;
  if (isFiniteNumber(version) && version > PROJECTS_STORE_VERSION) {
    return { kind: "newer", id: typeof state.id === "string" ? state.id : undefined };
  }
  if (unknownVersion(version)) {
    return { kind: "reject", reason: `unknown version ${JSON.stringify(version)}` };
  }
  const { id, name, nodeCount, edgeCount } = state;
  if (typeof id !== "string" || typeof name !== "string") {
    return { kind: "reject", reason: "not a usable project" };
  }
  if (typeof nodeCount !== "number" || typeof edgeCount !== "number") {
    return { kind: "reject", reason: "not a usable project" };
  }
  const lastModified = isFiniteNumber(state.lastModified)
    ? state.lastModified
    : isFiniteNumber(state.createdAt)
      ? state.createdAt
      : Date.now();
  const createdAt = isFiniteNumber(state.createdAt) ? state.createdAt : lastModified;
  return { kind: "accept", summary: { id, name, createdAt, lastModified, nodeCount } };
}

/** The open project's id from its file; undefined when the file says nothing usable. */
export function storedActiveProjectId(parsed: unknown): string | null | undefined {
  if (!isRecord(parsed) || !isRecord(parsed.state) || unknownVersion(parsed.version)) {
    return undefined;
  }
  const id = parsed.state.activeProjectId;
  return id === null || typeof id === "string" ? id : undefined;
}

/** Reads a parsed "vellarion-projects" value, the store's earlier form in local storage. */
export function checkStoredProjects(parsed: unknown): StoredRecordCheck<PersistedProjects> {
  if (!isRecord(parsed) || !isRecord(parsed.state)) {
    return { kind: "reject", reason: "no state object" };
  }
  const { version } = parsed;
  // A newer version is not ours to interpret (or to rewrite as ours).
  if (unknownVersion(version)) {
    return { kind: "reject", reason: `unknown version ${JSON.stringify(version)}` };
  }
  const stored = parsed.state;
  let repaired = false;
  const state: Record<string, unknown> = { ...stored };
  if ("projects" in stored) {
    if (!Array.isArray(stored.projects))
      return { kind: "reject", reason: "projects is not a list" };
    const projects: ProjectRecord[] = [];
    for (const item of stored.projects) {
      const checked = checkProject(item);
      if (!checked) {
        repaired = true;
        continue;
      }
      repaired ||= checked.repaired;
      projects.push(checked.record);
    }
    state.projects = projects;
  }
  if (
    "activeProjectId" in stored &&
    stored.activeProjectId !== null &&
    typeof stored.activeProjectId !== "string"
  ) {
    state.activeProjectId = null;
    repaired = true;
  }
  return {
    kind: "accept",
    value: { state: state as PersistedProjects, version: version as number | undefined },
    repaired,
    reason: "damaged projects",
  };
}

/** Version 0 records may lack `createdAt`. */
export function migrateStoredProjects(persisted: unknown): PersistedProjects {
  const state = persisted as Partial<PersistedProjects>;
  if (!Array.isArray(state.projects)) return state as PersistedProjects;
  const now = Date.now();
  return {
    ...state,
    projects: state.projects.map((project) => ({
      ...project,
      createdAt: isFiniteNumber(project.createdAt)
        ? project.createdAt
        : isFiniteNumber(project.lastModified)
          ? project.lastModified
          : now,
    })),
  } as PersistedProjects;
}
