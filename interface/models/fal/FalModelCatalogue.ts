// The Fal model registry, called from the page with the user's Fal key, and
// the fetchers that turn a registry entry's OpenAPI document into a cached
// model configuration.
import { z } from "zod";
import { falRegistryBase } from "../../app/serviceAddresses";
import type { ModelConfig } from "../modelConfig";
import { persistentModelConfigCache } from "../modelConfigCache";
import { modelCacheKey, type ProviderModelRef } from "../modelRef";
import { buildFalModelConfig } from "./buildFalModelConfig";
import {
  falModelSearchResponseSchema,
  type FalModelEntry,
  type FalModelSearchResponse,
} from "./falModelSearchResponse";
import { mergeEditConfigs } from "./mergeEditConfigs";

export type {
  FalModelEntry,
  FalModelMetadata,
  FalModelSearchResponse,
} from "./falModelSearchResponse";

export type FalModelSearchOptions = {
  query?: string;
  /** A registry category such as "text-to-image". */
  category?: string;
  /** The page cursor of an earlier reply. */
  cursor?: string;
  limit?: number;
  /** One endpoint id such as "fal-ai/flux/dev". */
  endpointId?: string;
  /** Inline each entry's OpenAPI document. */
  expandOpenApi?: boolean;
};

function searchParameters(options: FalModelSearchOptions): URLSearchParams {
  const params = new URLSearchParams();
  if (options.query) params.append("q", options.query);
  if (options.category) params.append("category", options.category);
  if (options.cursor) params.append("cursor", options.cursor);
  if (options.limit) params.append("limit", String(options.limit));
  if (options.endpointId) params.append("endpoint_id", options.endpointId);
  if (options.expandOpenApi) params.append("expand", "openapi-3.0");
  return params;
}

/** One page of the registry; rejects with a message the model browser shows as it is. */
export async function searchFalModels(
  falKey: string,
  options: FalModelSearchOptions,
): Promise<FalModelSearchResponse> {
  const query = searchParameters(options).toString();
  const response = await fetch(query ? `${falRegistryBase}?${query}` : falRegistryBase, {
    headers: { Authorization: `Key ${falKey}` },
  });
  if (!response.ok) throw new Error(`Fal model search failed (${response.status})`);
  const parsed = falModelSearchResponseSchema.safeParse(await response.json());
  if (!parsed.success) throw new Error(z.prettifyError(parsed.error));
  return parsed.data;
}

/** The registry entry of one endpoint, or none. */
export async function getFalModel(
  falKey: string,
  endpointId: string,
  { expandOpenApi = false }: { expandOpenApi?: boolean } = {},
): Promise<FalModelEntry | undefined> {
  const page = await searchFalModels(falKey, { endpointId, limit: 1, expandOpenApi });
  return page.models[0];
}

// An entry's document, unless the registry sent an expansion error in its
// place: a configuration built from that would offer a prompt and nothing else.
function usableDocument(entry: FalModelEntry | undefined): Record<string, unknown> | undefined {
  const document = entry?.openapi;
  return document && !Object.hasOwn(document, "error") ? document : undefined;
}

function falRef(id: string): ProviderModelRef {
  return { provider: "fal", id };
}

function configOf(id: string, entry: FalModelEntry, document: unknown): ModelConfig {
  return buildFalModelConfig(
    falRef(id),
    document,
    entry.metadata?.description,
    entry.metadata?.display_name,
  );
}

/** The configuration of a Fal endpoint: from the cache, else from its registry entry (then cached). */
export async function fetchFalModelConfig(
  falKey: string,
  endpointId: string,
): Promise<ModelConfig> {
  const cache = persistentModelConfigCache();
  const key = modelCacheKey(falRef(endpointId));
  const cached = cache.get(key);
  if (cached) return cached;
  const entry = await getFalModel(falKey, endpointId, { expandOpenApi: true });
  if (!entry?.openapi) throw new Error(`No OpenAPI schema found for ${endpointId}`);
  if (Object.hasOwn(entry.openapi, "error")) {
    throw new Error(
      `OpenAPI expansion failed for ${endpointId}: ${JSON.stringify(entry.openapi.error)}`,
    );
  }
  const config = configOf(endpointId, entry, entry.openapi);
  cache.set(key, config);
  return config;
}

/**
 * The configuration of a curated model that has an edit endpoint: both
 * endpoints' descriptions merged into the curated entry, cached under the
 * main endpoint.
 */
export async function fetchFalModelConfigWithEdit(
  falKey: string,
  endpointId: string,
  editEndpointId: string,
  curated: ModelConfig,
): Promise<ModelConfig> {
  const cache = persistentModelConfigCache();
  const key = modelCacheKey(falRef(endpointId));
  const cached = cache.get(key);
  if (cached) return cached;
  const [mainEntry, editEntry] = await Promise.all([
    getFalModel(falKey, endpointId, { expandOpenApi: true }),
    getFalModel(falKey, editEndpointId, { expandOpenApi: true }),
  ]);
  const mainDocument = usableDocument(mainEntry);
  const editDocument = usableDocument(editEntry);
  const main = mainEntry && mainDocument && configOf(endpointId, mainEntry, mainDocument);
  const edit = editEntry && editDocument && configOf(editEndpointId, editEntry, editDocument);
  const primary = main ?? edit;
  const secondary = edit ?? main;
  if (!primary || !secondary) {
    throw new Error(`No OpenAPI schema found for ${endpointId} or ${editEndpointId}`);
  }
  const config = mergeEditConfigs(curated, primary, secondary);
  cache.set(key, config);
  return config;
}
