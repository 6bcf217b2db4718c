import type { ModelConfig } from "./modelConfig";

/**
 * What a curated entry decides about where and how its model runs: the
 * endpoints chosen by the connected media, the router's model name, the size
 * menu and the preview's aspect key. An imported description knows none of
 * these, so a configuration merged from both keeps the curated ones.
 */
export const curatedRoutingKeys = [
  "editEndpoint",
  "videoEndpoint",
  "routerModel",
  "visionEndpoint",
  "audioEndpoint",
  "previewAspectRatioKey",
  "size",
] as const satisfies readonly (keyof ModelConfig)[];

/** A copy of `config` whose routing keys are the curated entry's (absent where it has none). */
export function withCuratedRouting(config: ModelConfig, curated: ModelConfig): ModelConfig {
  const merged: ModelConfig = { ...config };
  for (const key of curatedRoutingKeys) {
    if (curated[key] === undefined) delete merged[key];
    else (merged as Record<string, unknown>)[key] = curated[key];
  }
  return merged;
}
