import { isLegacyModelRef, type ModelRef, type ProviderModelRef } from "./modelRef";

// owner "/" name [":" version]; the name may hold "/" but no ":", the
// version anything but white space (so "a/b:c:d" has the version "c:d").
const REPLICATE_PATTERN = /^([^/\s]+)\/([^:\s]+)(?::(\S+))?$/;

/** The model menus' radio value for a reference; read back by `parseModelString`. */
export function formatModelString(ref: ModelRef): string {
  if (isLegacyModelRef(ref)) return `${ref.owner}/${ref.name}:${ref.version}`;
  if (ref.provider === "fal") return `fal:${ref.id}`;
  return `${ref.id}:${ref.version ?? "latest"}`;
}

export function parseModelString(text: string): ProviderModelRef | undefined {
  const trimmed = text.trim();
  if (trimmed === "") return undefined;
  if (trimmed.startsWith("fal:")) {
    const id = trimmed.slice("fal:".length).trim();
    return id === "" ? undefined : { provider: "fal", id };
  }
  if (trimmed.startsWith("replicate:")) {
    return parseReplicate(trimmed.slice("replicate:".length).trim());
  }
  return parseReplicate(trimmed);
}

function parseReplicate(text: string): ProviderModelRef | undefined {
  const match = REPLICATE_PATTERN.exec(text);
  if (!match) return undefined;
  const [, owner, name, version] = match;
  return { provider: "replicate", id: `${owner}/${name}`, version: version ?? "latest" };
}
