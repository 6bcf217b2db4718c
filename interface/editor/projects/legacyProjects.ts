import { keepUnreadableCopy } from "../../app/unreadableCopies";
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
};

/**
 * Reads the projects an older install (or anything else that writes the key)
 * left in local storage. What cannot be used is copied aside under
 * "vellarion-projects:unreadable-<ms>" first; when that copy cannot be made
 * the key is left as it is and never removed.
 */
export function readLegacyProjects(storage: Storage): LegacyProjects {
  const keep = { remove: () => {} };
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

  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    const aside = setAside("not JSON");
    return { found: null, ...aside, remove: aside.copyKey ? remove : keep.remove };
  }
  const checked = checkStoredProjects(parsed);
  if (checked.kind === "reject") {
    const aside = setAside(checked.reason);
    return { found: null, ...aside, remove: aside.copyKey ? remove : keep.remove };
  }
  const aside = checked.repaired ? setAside(checked.reason ?? "damaged entries") : {};
  const { state, version } = checked.value;
  const found = version === PROJECTS_STORE_VERSION ? state : migrateStoredProjects(state);
  return {
    found: { projects: found.projects ?? [], activeProjectId: found.activeProjectId ?? null },
    ...aside,
    remove: checked.repaired && !("copyKey" in aside) ? keep.remove : remove,
  };
}
