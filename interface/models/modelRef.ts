// A model reference names a hosted model. The provider form is what the
// interface writes; the legacy form comes from older Replicate imports and
// saved workflows, and is always a Replicate model.

export type ModelProvider = "fal" | "replicate";

export type ProviderModelRef = {
  provider: ModelProvider;
  id: string;
  version?: string;
};

export type LegacyModelRef = {
  owner: string;
  name: string;
  version: string;
};

export type ModelRef = ProviderModelRef | LegacyModelRef;

const LATEST = "latest";

export function isProviderModelRef(ref: ModelRef): ref is ProviderModelRef {
  return "provider" in ref;
}

export function isLegacyModelRef(ref: ModelRef): ref is LegacyModelRef {
  return "owner" in ref;
}

export function modelRefProvider(ref: ModelRef): ModelProvider {
  return isProviderModelRef(ref) ? ref.provider : "replicate";
}

export function modelRefId(ref: ModelRef): string {
  return isProviderModelRef(ref) ? ref.id : `${ref.owner}/${ref.name}`;
}

export function modelRefVersion(ref: ModelRef): string | undefined {
  return ref.version;
}

/** The text shown for a model that no preset names. */
export function modelRefLabel(ref: ModelRef): string {
  return modelRefId(ref);
}

/** The owner/name/version form of a Replicate reference; none for Fal. */
export function toLegacyModelRef(ref: ModelRef): LegacyModelRef | undefined {
  if (isLegacyModelRef(ref)) return ref;
  if (ref.provider !== "replicate") return undefined;
  const [owner, name] = ref.id.split("/");
  if (!owner || !name) return undefined;
  return { owner, name, version: ref.version ?? LATEST };
}

export function modelCacheKey(ref: ModelRef): string {
  const provider = modelRefProvider(ref);
  if (provider === "replicate") {
    return `replicate:${modelRefId(ref)}:${modelRefVersion(ref) ?? LATEST}`;
  }
  return `${provider}:${modelRefId(ref)}`;
}

/** Same provider, id and version; a missing version counts as "latest". */
export function sameModelRef(a: ModelRef, b: ModelRef): boolean {
  return (
    sameModelIgnoringVersion(a, b) &&
    (modelRefVersion(a) ?? LATEST) === (modelRefVersion(b) ?? LATEST)
  );
}

export function sameModelIgnoringVersion(a: ModelRef, b: ModelRef): boolean {
  return modelRefProvider(a) === modelRefProvider(b) && modelRefId(a) === modelRefId(b);
}
