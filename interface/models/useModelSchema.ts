import { useEffect, useRef, useState } from "react";
import { useSettingsStore } from "../app/settingsStore";
import { modelCatalogue } from "./catalogue/modelCatalogue";
import { fetchFalModelConfig, fetchFalModelConfigWithEdit } from "./fal/FalModelCatalogue";
import { lookupModelConfig } from "./lookupModelConfig";
import {
  modelCacheKey,
  modelRefId,
  modelRefProvider,
  sameModelIgnoringVersion,
  toLegacyModelRef,
  type ModelRef,
} from "./modelRef";
import { fetchReplicateModelConfig } from "./replicate/fetchReplicateModelConfig";

// A fetch this component started, and whether its outcome still counts here.
type PendingFetch = {
  cacheKey: string;
  falKey: string | null;
  replicateKey: string | null;
  settled: boolean;
  live: boolean;
};

function startFetch(
  ref: ModelRef,
  falKey: string | null,
  replicateKey: string | null,
): { promise: Promise<unknown>; warning: string } | "skip" {
  if (modelRefProvider(ref) === "fal") {
    // The key comes from the credential store after the first render (later
    // still while a locked keyring waits to be unlocked): its arrival starts the fetch.
    if (!falKey) return "skip";
    const id = modelRefId(ref);
    const curated = modelCatalogue.find((entry) => sameModelIgnoringVersion(entry.model, ref));
    const promise = curated?.editEndpoint
      ? fetchFalModelConfigWithEdit(falKey, id, curated.editEndpoint, curated)
      : fetchFalModelConfig(falKey, id);
    return { promise, warning: "Failed to fetch Fal model schema:" };
  }
  const legacy = toLegacyModelRef(ref);
  if (!legacy || !legacy.owner || !legacy.name || !replicateKey) return "skip";
  return {
    promise: fetchReplicateModelConfig(replicateKey, legacy.owner, legacy.name),
    warning: "Failed to fetch model schema:",
  };
}

/**
 * Makes sure the model's description has been imported: fetches it once
 * while the component is mounted, unless the configuration already has
 * parameters. A model met before its service's key is known waits for the
 * key. Gives a number that grows by one each time a fetched
 * configuration arrives, for the caller to recompute `lookupModelConfig` on.
 */
export function useModelSchema(ref: ModelRef): number {
  const falKey = useSettingsStore((s) => s.falApiKey);
  const replicateKey = useSettingsStore((s) => s.replicateApiKey);
  const [arrivals, setArrivals] = useState(0);
  const lastKey = useRef<string | undefined>(undefined);
  const pending = useRef<PendingFetch | undefined>(undefined);
  const cacheKey = modelCacheKey(ref);

  useEffect(() => {
    if (lookupModelConfig(ref)?.parameters.length) {
      lastKey.current = cacheKey;
      return;
    }
    if (lastKey.current === cacheKey) {
      // Only a remount of the same component (React's development check)
      // gets here with nothing changed: the fetch it started still counts.
      const current = pending.current;
      if (
        !current ||
        current.settled ||
        current.cacheKey !== cacheKey ||
        current.falKey !== falKey ||
        current.replicateKey !== replicateKey
      ) {
        return;
      }
      current.live = true;
      return () => {
        current.live = false;
      };
    }
    const started = startFetch(ref, falKey, replicateKey);
    if (started === "skip") return;
    lastKey.current = cacheKey;
    const fetch: PendingFetch = { cacheKey, falKey, replicateKey, settled: false, live: true };
    pending.current = fetch;
    started.promise.then(
      () => {
        fetch.settled = true;
        if (fetch.live) setArrivals((count) => count + 1);
      },
      (error: unknown) => {
        fetch.settled = true;
        console.warn(started.warning, error);
      },
    );
    return () => {
      fetch.live = false;
    };
    // The cache key names the reference by provider, id and version, so an
    // equal reference in a new object starts nothing.
  }, [cacheKey, falKey, replicateKey]);

  return arrivals;
}
