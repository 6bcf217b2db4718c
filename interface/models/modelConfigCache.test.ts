import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lookupModelConfig } from "./lookupModelConfig";
import type { ModelConfig } from "./modelConfig";
import {
  dynamicModelConfigCache,
  loadModelConfigCache,
  MODEL_CONFIG_CACHE_STORAGE_KEY as KEY,
  persistentModelConfigCache,
  type ModelConfigCacheEntry,
} from "./modelConfigCache";

const HOUR = 60 * 60 * 1000;
const START = Date.UTC(2026, 0, 10, 12);

function config(id: string): ModelConfig {
  return {
    id,
    label: id,
    description: "",
    model: { provider: "fal", id },
    outputType: "image",
    promptKey: "prompt",
    ports: [{ key: "prompt", label: "Prompt", type: "text", required: true }],
    parameters: [
      { key: "size", label: "Size", type: "enum", options: [{ value: 1, label: "One" }] },
    ],
  };
}

function store(entries: Record<string, unknown>): void {
  localStorage.setItem(KEY, JSON.stringify(entries));
}

function stored(): Record<string, ModelConfigCacheEntry> {
  return JSON.parse(localStorage.getItem(KEY) ?? "null") as Record<string, ModelConfigCacheEntry>;
}

function stamps(): Record<string, number> {
  return Object.fromEntries(Object.entries(stored()).map(([key, entry]) => [key, entry.ts]));
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(START);
  localStorage.clear();
  dynamicModelConfigCache.clear();
});

afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
  dynamicModelConfigCache.clear();
});

describe("loading the model-configuration cache", () => {
  it("loads entries younger than a day and leaves older ones out", () => {
    store({
      "fal:fresh": { config: config("fresh"), ts: START - 23 * HOUR },
      "fal:stale": { config: config("stale"), ts: START - 25 * HOUR },
      "fal:edge": { config: config("edge"), ts: START - 24 * HOUR },
    });
    loadModelConfigCache();
    expect([...dynamicModelConfigCache.keys()]).toEqual(["fal:fresh"]);
    expect(dynamicModelConfigCache.get("fal:fresh")).toEqual(config("fresh"));
  });

  it.each([
    ["text that is not JSON", "{not json"],
    ["a JSON array", "[1, 2]"],
    ["JSON null", "null"],
    ["a JSON number", "42"],
  ])("stays empty for %s", (_, text) => {
    localStorage.setItem(KEY, text);
    expect(() => loadModelConfigCache()).not.toThrow();
    expect(dynamicModelConfigCache.size).toBe(0);
  });

  it("skips entries of the wrong shape and loads the rest", () => {
    const ts = START - HOUR;
    const { ports: _ports, ...withoutPorts } = config("x");
    store({
      "fal:a": { config: config("a"), ts },
      "fal:not-object": 5,
      "fal:null": null,
      "fal:no-ts": { config: config("no-ts") },
      "fal:text-ts": { config: config("text-ts"), ts: String(ts) },
      "fal:no-config": { ts },
      "fal:no-ports": { config: withoutPorts, ts },
      "fal:bad-port": {
        config: { ...config("bad-port"), ports: [{ key: "p", label: "P", type: "pdf" }] },
        ts,
      },
      "fal:bad-option": {
        config: {
          ...config("bad-option"),
          parameters: [
            { key: "k", label: "K", type: "enum", options: [{ value: true, label: "T" }] },
          ],
        },
        ts,
      },
      "fal:bad-model": { config: { ...config("bad-model"), model: "fal-ai/x" }, ts },
      "fal:b": { config: config("b"), ts },
    });
    loadModelConfigCache();
    expect([...dynamicModelConfigCache.keys()]).toEqual(["fal:a", "fal:b"]);
  });

  it("keeps keys that it does not know, and legacy references", () => {
    const replicate = {
      ...config("r"),
      model: { owner: "a", name: "b", version: "v1" },
      editEndpoint: "x/edit",
      futureKey: { kept: true },
    };
    store({ "a/b": { config: replicate, ts: START - HOUR } });
    loadModelConfigCache();
    expect(dynamicModelConfigCache.get("a/b")).toEqual(replicate);
    expect(lookupModelConfig({ provider: "replicate", id: "a/b" })).toEqual(replicate);
  });

  it("fills the cache when the model code is first imported", async () => {
    store({ "fal:fal-ai/flux/dev": { config: config("fal-ai/flux/dev"), ts: START - HOUR } });
    vi.resetModules();
    const fresh = await import("./lookupModelConfig");
    expect(fresh.lookupModelConfig({ provider: "fal", id: "fal-ai/flux/dev" })?.id).toBe(
      "fal-ai/flux/dev",
    );
  });
});

describe("inserting into the model-configuration cache", () => {
  it("stores the whole map, each entry with the time it was inserted", () => {
    const cache = persistentModelConfigCache();
    cache.set("fal:a", config("a"));
    vi.setSystemTime(START + HOUR);
    cache.set("fal:b", config("b"));

    expect(cache.get("fal:a")).toEqual(config("a"));
    expect(cache.has("fal:b")).toBe(true);
    expect(cache.size).toBe(2);
    expect(stored()["fal:b"]?.config).toEqual(config("b"));
    expect(stamps()).toEqual({ "fal:a": START, "fal:b": START + HOUR });
  });

  it("keeps a loaded entry's own time, so that it still expires", () => {
    store({
      "fal:old": { config: config("old"), ts: START - 23 * HOUR },
      "fal:gone": { config: config("gone"), ts: START - 25 * HOUR },
    });
    loadModelConfigCache();
    vi.setSystemTime(START + 2 * HOUR);
    persistentModelConfigCache().set("fal:new", config("new"));

    // The entry dropped at load leaves storage; the loaded one is not re-stamped.
    expect(stamps()).toEqual({ "fal:old": START - 23 * HOUR, "fal:new": START + 2 * HOUR });

    // The next start, a day after the first load, keeps only the new entry.
    dynamicModelConfigCache.clear();
    loadModelConfigCache();
    expect([...dynamicModelConfigCache.keys()]).toEqual(["fal:new"]);
  });

  it("stamps a configuration inserted again under its key with the new time", () => {
    const cache = persistentModelConfigCache();
    cache.set("fal:a", config("a"));
    vi.setSystemTime(START + 5 * HOUR);
    cache.set("fal:a", config("a"));
    expect(stamps()).toEqual({ "fal:a": START + 5 * HOUR });
  });

  it("keeps the entry in memory when storage is full", () => {
    persistentModelConfigCache().set("fal:a", config("a"));
    const before = localStorage.getItem(KEY);
    // Fill the page's storage up to its quota.
    let filler = "x".repeat(1 << 20);
    for (let i = 0; i < 64 && filler.length > 0; i++) {
      try {
        localStorage.setItem(`filler-${i}`, filler);
      } catch {
        filler = filler.slice(0, filler.length >> 1);
      }
    }
    const big = { ...config("big"), description: "y".repeat(1 << 16) };

    expect(() => persistentModelConfigCache().set("fal:big", big)).not.toThrow();
    expect(dynamicModelConfigCache.get("fal:big")).toBe(big);
    expect(localStorage.getItem(KEY)).toBe(before);
  });
});
