import { keepUnreadableCopy } from "../../app/unreadableCopies";
import type { ProjectRecord } from "../types";
import {
  checkStoredProjects,
  migrateStoredProjects,
  PROJECTS_STORE_VERSION,
  type PersistedProjects,
} from "./storedProjects";

/** The local-storage key the projects were kept under before they had files of their own. */
export const LEGACY_PROJECTS_KEY = "vellarion-projects";

export type LegacyProjects = {
  /** What the key held, checked and brought to the current version; null when nothing usable. */
  found: PersistedProjects | null;
  /** Where a copy of what could not be used (all of it, or the damaged parts) is kept. */
  copyKey?: string;
  /** Why it is kept where it is when it could not be copied aside. */
  notCopied?: string;
  /** Takes the key out of local storage: once its records are stored elsewhere. */
  remove: () => void;
  /**
   * Leaves under the key only the projects named (those not stored
   * elsewhere yet), and no open project; takes the key out when none is
   * named. Changes nothing where `remove` would not remove it.
   */
  keepOnly: (ids: ReadonlySet<string>) => void;
};

/**
 * Reads the projects an older install (or anything else that writes the key)
 * left in local storage. What cannot be used is copied aside under
 * "vellarion-projects:unreadable-<ms>" first; when that copy cannot be made
 * the key is left as it is and never removed.
 */
export function readLegacyProjects(storage: Storage): LegacyProjects {
  const keep = { remove: () => {}, keepOnly: () => {} };
  let text: string | null;
  try {
    text = storage.getItem(LEGACY_PROJECTS_KEY);
  } catch (err) {
    console.error("[projects] local storage cannot be read", err);
    return { ...keep, found: null };
  }
  if (text === null) return { ...keep, found: null };

  const remove = () => {
    try {
      storage.removeItem(LEGACY_PROJECTS_KEY);
    } catch (err) {
      console.error("[projects] could not remove the older record from local storage", err);
    }
  };
  const setAside = (reason: string) => {
    try {
      const { key } = keepUnreadableCopy(storage, LEGACY_PROJECTS_KEY, text, Date.now());
      console.error(`[projects] stored data not usable (${reason}); a copy is kept under "${key}"`);
      return { copyKey: key };
    } catch (err) {
      console.error(
        `[projects] stored data not usable (${reason}) and could not be copied aside`,
        err,
      );
      return { notCopied: String(err) };
    }
  };

  const nothingUsable = (aside: { copyKey?: string }) =>
    aside.copyKey ? { remove, keepOnly: remove } : keep;

  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    const aside = setAside("not JSON");
    return { found: null, ...aside, ...nothingUsable(aside) };
  }
  const checked = checkStoredProjects(parsed);
  if (checked.kind === "reject") {
    const aside = setAside(checked.reason);
    return { found: null, ...aside, ...nothingUsable(aside) };
  }
  const aside = checked.repaired ? setAside(checked.reason ?? "damaged entries") : {};
  const { state, version } = checked.value;
  const migrated = version === PROJECTS_STORE_VERSION ? state : migrateStoredProjects(state);
  const found = {
    projects: migrated.projects ?? [],
    activeProjectId: migrated.activeProjectId ?? null,
  };
  if (checked.repaired && !("copyKey" in aside)) return { found, ...aside, ...keep };

  // Each record's text is made once, however often the key is written again.
  const texts = new Map<ProjectRecord, string>();
  const keepOnly = (ids: ReadonlySet<string>) => {
    if (ids.size === 0) return remove();
    const kept = found.projects.filter((project) => ids.has(project.id));
    const projects = kept.map((project) => {
      let recordText = texts.get(project);
      if (recordText === undefined) texts.set(project, (recordText = JSON.stringify(project)));
      return recordText;
    });
    try {
      storage.setItem(
        LEGACY_PROJECTS_KEY,
        `{"state":{"projects":[${projects.join(",")}],"activeProjectId":null},"version":${PROJECTS_STORE_VERSION}}`,
      );
    } catch (err) {
      console.error("[projects] could not update the older record in local storage", err);
    }
  };
  return { found, ...aside, remove, keepOnly };
}
