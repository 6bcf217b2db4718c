import type { ModelConfig } from "./modelConfig";
import { modelConfigSchema } from "./modelConfigSchema";

export const MODEL_CONFIG_CACHE_STORAGE_KEY = "vellarion:dynamic-model-configs:v7";

/** How long a stored configuration stays usable after it was saved. */
export const MODEL_CONFIG_MAX_AGE_MS = 24 * 60 * 60 * 1000;

/** One stored configuration and when it was put into the cache. */
export type ModelConfigCacheEntry = {
  config: ModelConfig;
  ts: number;
};

/** Imported configurations by cache key, shared by the whole interface. */
export const dynamicModelConfigCache = new Map<string, ModelConfig>();

// What shows a model's configuration (a node's handles, its parameters)
// hears of each one that enters the cache, and reads the version to tell
// whether anything came since it last looked.
let version = 0;
const listeners = new Set<() => void>();

/** A number that grows with each configuration put into the cache. */
export function modelConfigCacheVersion(): number {
  return version;
}

/** Calls `listener` after each configuration put into the cache; gives the unsubscribe. */
export function subscribeModelConfigCache(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function announceChange(): void {
  version++;
  for (const listener of [...listeners]) listener();
}

// When each configuration entered the cache (fetched, or as stored). Kept per
// object so that a save writes every entry with its own time: re-stamping
// them all would keep stale entries alive for as long as anything is fetched.
const savedAt = new WeakMap<ModelConfig, number>();

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/** Fills the map from storage with the entries younger than a day. */
export function loadModelConfigCache(): void {
  let stored: unknown;
  try {
    const text = storage()?.getItem(MODEL_CONFIG_CACHE_STORAGE_KEY);
    if (text == null) return;
    stored = JSON.parse(text);
  } catch {
    return;
  }
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return;
  const now = Date.now();
  for (const [key, entry] of Object.entries(stored)) {
    const restored = restoreEntry(entry, now);
    if (!restored) continue;
    dynamicModelConfigCache.set(key, restored.config);
    savedAt.set(restored.config, restored.ts);
  }
}

// An entry of the wrong shape is skipped like an expired one; the rest of
// the cache still loads.
function restoreEntry(entry: unknown, now: number): ModelConfigCacheEntry | undefined {
  if (typeof entry !== "object" || entry === null) return undefined;
  const { ts, config } = entry as { ts?: unknown; config?: unknown };
  if (typeof ts !== "number" || !(now - ts < MODEL_CONFIG_MAX_AGE_MS)) return undefined;
  const parsed = modelConfigSchema.safeParse(config);
  return parsed.success ? { config: parsed.data, ts } : undefined;
}

/** Writes the whole map to storage; a full or unreadable storage is ignored. */
export function saveModelConfigCache(): void {
  const now = Date.now();
  const stored: Record<string, ModelConfigCacheEntry> = {};
  for (const [key, config] of dynamicModelConfigCache) {
    let ts = savedAt.get(config);
    if (ts === undefined) {
      ts = now;
      savedAt.set(config, ts);
    }
    Object.defineProperty(stored, key, {
      value: { config, ts },
      writable: true,
      enumerable: true,
      configurable: true,
    });
  }
  try {
    storage()?.setItem(MODEL_CONFIG_CACHE_STORAGE_KEY, JSON.stringify(stored));
  } catch {
    // The map keeps the entry; it is fetched again after the next start.
  }
}

/** The cache map, where an insertion also stores the whole cache. */
export type PersistentModelConfigCache = ReadonlyMap<string, ModelConfig> & {
  set(key: string, config: ModelConfig): PersistentModelConfigCache;
};

class PersistentView implements PersistentModelConfigCache {
  get size(): number {
    return dynamicModelConfigCache.size;
  }
  get(key: string): ModelConfig | undefined {
    return dynamicModelConfigCache.get(key);
  }
  has(key: string): boolean {
    return dynamicModelConfigCache.has(key);
  }
  set(key: string, config: ModelConfig): this {
    dynamicModelConfigCache.set(key, config);
    savedAt.set(config, Date.now());
    saveModelConfigCache();
    announceChange();
    return this;
  }
  forEach(
    callback: (value: ModelConfig, key: string, map: ReadonlyMap<string, ModelConfig>) => void,
    thisArg?: unknown,
  ): void {
    dynamicModelConfigCache.forEach((value, key) => callback.call(thisArg, value, key, this));
  }
  keys(): MapIterator<string> {
    return dynamicModelConfigCache.keys();
  }
  values(): MapIterator<ModelConfig> {
    return dynamicModelConfigCache.values();
  }
  entries(): MapIterator<[string, ModelConfig]> {
    return dynamicModelConfigCache.entries();
  }
  [Symbol.iterator](): MapIterator<[string, ModelConfig]> {
    return dynamicModelConfigCache[Symbol.iterator]();
  }
}

const persistentView = new PersistentView();

export function persistentModelConfigCache(): PersistentModelConfigCache {
  return persistentView;
}

// Loaded once, when the model code is first imported: before any lookup.
loadModelConfigCache();
