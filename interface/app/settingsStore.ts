import { create } from "zustand";
import { persist } from "zustand/middleware";
import {
  credentialNames,
  deleteCredential,
  KEYRING_LOCKED,
  readCredential,
  writeCredential,
  type CredentialName,
} from "./credentials";
import { createPersistedStorage, isRecord, type StoredRecordCheck } from "./persistedStorage";

const SETTINGS_STORAGE_KEY = "vellarion-settings";
const SETTINGS_STORE_VERSION = 0;

/** The settings kept in local storage; the API keys live in the credential store. */
export type PersistedSettings = {
  outputDirectory: string;
  isDarkTheme: boolean;
  analyticsEnabled: boolean;
  uiScale: number;
  theme: string;
  lastSeenVersion: string | null;
};

export type Settings = PersistedSettings & {
  /** Null until the credential store has answered, shortly after start. */
  falApiKey: string | null;
  replicateApiKey: string | null;
};

/** Whether a key set by the user is kept for the next start; if not, why. */
export type KeySaveResult = { saved: true } | { saved: false; error: string };

export type SettingsState = Settings & {
  /**
   * Why a stored key could not be read (the keyring stayed locked), or null.
   * While it is set the key reads null, and is neither replaced nor removed.
   */
  keyReadErrors: Record<CredentialName, string | null>;
  /** Reads again the keys whose read failed; the keyring asks to be unlocked again. */
  readApiKeysAgain: () => Promise<void>;
  /** Sets the key at once, then in the credential store; never rejects. */
  setFalApiKey: (key: string | null) => Promise<KeySaveResult>;
  setReplicateApiKey: (key: string | null) => Promise<KeySaveResult>;
  setOutputDirectory: (path: string) => void;
  /** Sets `theme`, and `isDarkTheme` to whether it is "dark". */
  setTheme: (theme: string) => void;
  setAnalyticsEnabled: (enabled: boolean) => void;
  setUiScale: (scale: number) => void;
  setLastSeenVersion: (version: string | null) => void;
};

/** Shown for the output folder until the user picks one; saving then uses Documents/Vellarion/Outputs. */
export const DEFAULT_OUTPUT_DIRECTORY = "~/Documents/Vellarion/Outputs";

const defaults: PersistedSettings = {
  outputDirectory: DEFAULT_OUTPUT_DIRECTORY,
  isDarkTheme: true,
  analyticsEnabled: true,
  uiScale: 1,
  theme: "dark",
  lastSeenVersion: null,
};

const persistedKeyChecks: { [K in keyof PersistedSettings]: (value: unknown) => boolean } = {
  outputDirectory: (v) => typeof v === "string",
  isDarkTheme: (v) => typeof v === "boolean",
  analyticsEnabled: (v) => typeof v === "boolean",
  uiScale: (v) => typeof v === "number" && Number.isFinite(v) && v > 0,
  theme: (v) => typeof v === "string",
  lastSeenVersion: (v) => v === null || typeof v === "string",
};

/**
 * API keys found in the record read at start (written before the keys moved
 * to the credential store). Each stays in the record until the credential
 * store has it, so a failed move loses nothing.
 */
const legacyKeys: Partial<Record<CredentialName, string>> = {};

/**
 * Set by every set of a key: the start-up read of the credential store must
 * not bring an older value back over the user's.
 */
const keySetByUser: Record<CredentialName, boolean> = { falApiKey: false, replicateApiKey: false };

/** The stored state of a record the store can use, or why it cannot. */
function usableState(
  parsed: unknown,
): { usable: true; state: Record<string, unknown> } | { usable: false; reason: string } {
  if (!isRecord(parsed) || !isRecord(parsed.state)) {
    return { usable: false, reason: "no state object" };
  }
  if (typeof parsed.version === "number" && parsed.version !== SETTINGS_STORE_VERSION) {
    return { usable: false, reason: `version ${parsed.version} is not ${SETTINGS_STORE_VERSION}` };
  }
  return { usable: true, state: parsed.state };
}

/** The API keys that a usable record still holds. */
function keysInRecord(stored: Record<string, unknown>): Partial<Record<CredentialName, string>> {
  const keys: Partial<Record<CredentialName, string>> = {};
  for (const name of credentialNames) {
    const value = stored[name];
    if (typeof value === "string" && value !== "") keys[name] = value;
  }
  return keys;
}

function checkStoredSettings(parsed: unknown): StoredRecordCheck<Partial<Settings>> {
  const usable = usableState(parsed);
  if (!usable.usable) return { kind: "reject", reason: usable.reason };
  const stored = usable.state;
  const state: Record<string, unknown> = {};
  let repaired = false;
  for (const key of Object.keys(persistedKeyChecks) as (keyof PersistedSettings)[]) {
    if (!(key in stored)) continue;
    if (persistedKeyChecks[key](stored[key])) state[key] = stored[key];
    else repaired = true;
  }
  Object.assign(legacyKeys, keysInRecord(stored));
  return {
    kind: "accept",
    value: { state: state as Partial<Settings>, version: SETTINGS_STORE_VERSION },
    repaired,
    reason: "settings of the wrong type",
  };
}

function persistedPart(
  state: Settings,
): PersistedSettings & Partial<Record<CredentialName, string>> {
  return {
    outputDirectory: state.outputDirectory,
    isDarkTheme: state.isDarkTheme,
    analyticsEnabled: state.analyticsEnabled,
    uiScale: state.uiScale,
    theme: state.theme,
    lastSeenVersion: state.lastSeenVersion,
    ...legacyKeys,
  };
}

function keyPatch(name: CredentialName, key: string | null): Partial<Settings> {
  return name === "falApiKey" ? { falApiKey: key } : { replicateApiKey: key };
}

/** Rewrites the record; used once a legacy key has left it. */
function rewriteRecord(): void {
  useSettingsStore.setState({});
}

/** Whether the next start would still find a key in the stored record (it could not be written). */
function storedRecordHolds(name: CredentialName): boolean {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(SETTINGS_STORAGE_KEY) ?? "null");
    const usable = usableState(parsed);
    return usable.usable && keysInRecord(usable.state)[name] !== undefined;
  } catch {
    return false;
  }
}

async function storeApiKey(name: CredentialName, key: string | null): Promise<KeySaveResult> {
  // A key that is stored but could not be read is left as it is.
  const readError = useSettingsStore.getState().keyReadErrors[name];
  if (readError !== null) return { saved: false, error: readError };
  keySetByUser[name] = true;
  useSettingsStore.setState(keyPatch(name, key));
  // The user's key replaces one still waiting in an older record, whether or
  // not the credential store takes it: left there, it would be moved back in
  // at the next start.
  if (name in legacyKeys) {
    delete legacyKeys[name];
    rewriteRecord();
  }
  // A move of that older key started at start-up goes first, so that it
  // cannot land after the user's own write.
  await legacyKeysMoved;
  try {
    if (key) await writeCredential(name, key);
    else await deleteCredential(name);
  } catch (err) {
    console.error(`[settings] could not save ${name} in the credential store:`, err);
    return { saved: false, error: String(err) };
  }
  if (storedRecordHolds(name)) {
    console.error(`[settings] the older key under ${name} could not leave the settings record`);
    return { saved: false, error: "The settings record could not be written" };
  }
  return { saved: true };
}

export const useSettingsStore = create<SettingsState>()(
  persist(
    (set) => ({
      ...defaults,
      falApiKey: null,
      replicateApiKey: null,
      keyReadErrors: { falApiKey: null, replicateApiKey: null },
      readApiKeysAgain: () => readApiKeysAgain(),
      setFalApiKey: (key) => storeApiKey("falApiKey", key),
      setReplicateApiKey: (key) => storeApiKey("replicateApiKey", key),
      setOutputDirectory: (path) => set({ outputDirectory: path }),
      setTheme: (theme) => set({ theme, isDarkTheme: theme === "dark" }),
      setAnalyticsEnabled: (enabled) => set({ analyticsEnabled: enabled }),
      setUiScale: (scale) => set({ uiScale: scale }),
      setLastSeenVersion: (version) => set({ lastSeenVersion: version }),
    }),
    {
      name: SETTINGS_STORAGE_KEY,
      version: SETTINGS_STORE_VERSION,
      storage: createPersistedStorage<Partial<Settings>>({
        logPrefix: "[settings]",
        check: checkStoredSettings,
      }),
      partialize: (state) => persistedPart(state),
      // Only the six persisted settings come from storage; the API keys stay
      // null until the credential store answers.
      merge: (persisted, current) => ({ ...current, ...(persisted as Partial<PersistedSettings>) }),
    },
  ),
);

async function moveLegacyKey(name: CredentialName, key: string): Promise<boolean> {
  try {
    await writeCredential(name, key);
  } catch (err) {
    console.error(`[settings] could not move ${name} into the credential store:`, err);
    return false;
  }
  delete legacyKeys[name];
  return true;
}

/**
 * Reads one key into the store, unless `lockedAlready`; resolves to whether
 * the keyring stayed locked.
 */
async function loadApiKey(name: CredentialName, lockedAlready: boolean): Promise<boolean> {
  let key: string | null = null;
  let readError: string | null = lockedAlready ? KEYRING_LOCKED : null;
  if (!lockedAlready) {
    try {
      key = await readCredential(name);
    } catch (err) {
      console.error(`[settings] could not read ${name} from the credential store:`, err);
      // Stored but out of reach. Without any credential store there is
      // nothing to keep: the key reads null, and setting one fails with the
      // store's own error.
      if (err === KEYRING_LOCKED) readError = KEYRING_LOCKED;
    }
  }
  // A key that could not be moved is still usable from the record.
  key ??= legacyKeys[name] ?? null;
  if (key !== null) readError = null;
  // Whoever set the key since the store was created has the newer value
  // (no one can while its read has failed).
  const state = useSettingsStore.getState();
  const untouched =
    state[name] === null && (!keySetByUser[name] || state.keyReadErrors[name] !== null);
  if (untouched) {
    useSettingsStore.setState((current) => ({
      ...keyPatch(name, key),
      keyReadErrors: { ...current.keyReadErrors, [name]: readError },
    }));
  }
  return readError === KEYRING_LOCKED;
}

/**
 * Reads the keys one after the other. They share the keyring: once it stayed
 * locked for one (the user refused its prompt), the next is not asked for,
 * so that one attempt shows one prompt.
 */
async function loadApiKeys(names: readonly CredentialName[]): Promise<void> {
  let locked = false;
  for (const name of names) {
    if (await loadApiKey(name, locked)) locked = true;
  }
}

function readApiKeysAgain(): Promise<void> {
  const { keyReadErrors } = useSettingsStore.getState();
  return loadApiKeys(credentialNames.filter((name) => keyReadErrors[name] !== null));
}

async function moveLegacyKeys(): Promise<void> {
  const pending = credentialNames.filter((name) => legacyKeys[name] !== undefined);
  const moved = await Promise.all(
    pending.map((name) => moveLegacyKey(name, legacyKeys[name] ?? "")),
  );
  if (moved.some(Boolean)) rewriteRecord();
}

const legacyKeysMoved = moveLegacyKeys();
const apiKeysLoaded = legacyKeysMoved.then(() => loadApiKeys(credentialNames));

/** Settles once the API keys have been read from the credential store at start. */
export function whenApiKeysLoaded(): Promise<void> {
  return apiKeysLoaded;
}
