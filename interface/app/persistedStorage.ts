import type { PersistStorage, StorageValue } from "zustand/middleware";
import { keepUnreadableCopy } from "./unreadableCopies";

/**
 * What a store makes of a stored record:
 * - `accept`: use it (`repaired` when parts had to be dropped or fixed, so
 *   the next write will differ from what was stored);
 * - `reject`: not usable at all; the store starts from its defaults.
 */
export type StoredRecordCheck<S> =
  | { kind: "accept"; value: StorageValue<S>; repaired: boolean; reason?: string }
  | { kind: "reject"; reason: string };

type Options<S> = {
  /** Prefix of console messages, such as "[projects]". */
  logPrefix: string;
  check: (parsed: unknown) => StoredRecordCheck<S>;
};

function browserStorage(): Storage {
  return window.localStorage;
}

/**
 * Local-storage persistence that never loses a stored record it cannot use:
 * an unreadable, foreign or damaged record is copied aside under
 * "<key>:unreadable-<time>" (unreadableCopies) before the store may write
 * over it. When it can be neither read nor copied, the store keeps working
 * in memory only and leaves the stored text as it is. Write failures (storage full) are logged,
 * never thrown into the action that changed the store.
 */
export function createPersistedStorage<S>({
  logPrefix,
  check,
}: Options<S>): PersistStorage<S, void> {
  let writesBlocked = false;

  function setAside(name: string, text: string, reason: string): void {
    try {
      const { key, isNew } = keepUnreadableCopy(browserStorage(), name, text, Date.now());
      console.error(
        `${logPrefix} stored data not usable (${reason}); ${isNew ? "kept a copy" : "a copy is kept"} under "${key}"`,
      );
    } catch (err) {
      writesBlocked = true;
      console.error(
        `${logPrefix} stored data not usable (${reason}) and could not be copied aside; changes stay in memory`,
        err,
      );
    }
  }

  return {
    getItem(name) {
      let text: string | null;
      try {
        text = browserStorage().getItem(name);
      } catch (err) {
        writesBlocked = true;
        console.error(`${logPrefix} local storage cannot be read; changes stay in memory`, err);
        return null;
      }
      if (text === null) return null;
      let parsed: unknown;
      try {
        parsed = JSON.parse(text);
      } catch {
        setAside(name, text, "not JSON");
        return null;
      }
      const result = check(parsed);
      if (result.kind === "reject") {
        setAside(name, text, result.reason);
        return null;
      }
      if (result.repaired) setAside(name, text, result.reason ?? "damaged entries");
      return result.value;
    },
    setItem(name, value) {
      if (writesBlocked) return;
      try {
        browserStorage().setItem(name, JSON.stringify(value));
      } catch (err) {
        console.error(`${logPrefix} could not save to local storage`, err);
      }
    },
    removeItem(name) {
      if (writesBlocked) return;
      try {
        browserStorage().removeItem(name);
      } catch (err) {
        console.error(`${logPrefix} could not remove from local storage`, err);
      }
    },
  };
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}
