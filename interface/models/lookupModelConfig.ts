import { modelCatalogue } from "./catalogue/modelCatalogue";
import { withCuratedRouting } from "./curatedRouting";
import type { ModelConfig, ModelPort } from "./modelConfig";
import { dynamicModelConfigCache } from "./modelConfigCache";
import {
  modelCacheKey,
  sameModelIgnoringVersion,
  toLegacyModelRef,
  type ModelRef,
} from "./modelRef";

// "image_urls" and "image_url" name the same input; so do the _uris and
// _paths forms. Only the final "s" goes, so an upper-case suffix keeps its case.
const LIST_SUFFIX = /_(urls|uris|paths)$/i;

export function foldPortKey(key: string): string {
  return LIST_SUFFIX.test(key) ? key.slice(0, -1) : key;
}

/** The configuration of a model: its curated entry, merged with an imported one. */
export function lookupModelConfig(ref: ModelRef): ModelConfig | undefined {
  const imported = dynamicModelConfigCache.get(modelCacheKey(ref));
  const curated = modelCatalogue.find((entry) => sameModelIgnoringVersion(entry.model, ref));
  if (imported && curated) return mergeCuratedPorts(curated, imported);
  if (imported) return imported;
  if (curated) return curated;
  const legacy = toLegacyModelRef(ref);
  return legacy ? dynamicModelConfigCache.get(`${legacy.owner}/${legacy.name}`) : undefined;
}

// The curated ports keep their order and list flags; the import adds only the
// inputs the curated entry does not already name. Where the model runs stays
// the curated entry's decision: a text model keeps its router routes.
function mergeCuratedPorts(curated: ModelConfig, imported: ModelConfig): ModelConfig {
  const curatedKeys = new Set(curated.ports.map((port) => foldPortKey(port.key)));
  const extraPorts: ModelPort[] = imported.ports.filter(
    (port) => !curatedKeys.has(foldPortKey(port.key)),
  );
  return withCuratedRouting({ ...imported, ports: [...curated.ports, ...extraPorts] }, curated);
}
