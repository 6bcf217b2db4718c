import { invoke } from "../../app/invoke";
import type { ModelConfig } from "../modelConfig";
import { persistentModelConfigCache } from "../modelConfigCache";
import { isSchemaObject, ownMember, ownObject, ownText } from "../openapi/schemaObject";
import { buildReplicateModelConfig } from "./buildReplicateModelConfig";

/** Where a Replicate model's configuration is cached: "<owner>/<name>". */
export function replicateCacheKey(owner: string, name: string): string {
  return `${owner}/${name}`;
}

// The bridge rejects with the backend's error text; callers get it as the
// message of an error.
async function command(name: string, req: Record<string, string>): Promise<unknown> {
  try {
    return await invoke<unknown>(name, { req });
  } catch (error) {
    throw error instanceof Error ? error : new Error(String(error));
  }
}

function openApiSchema(holder: unknown): Record<string, unknown> | undefined {
  const schema = ownMember(holder, "openapi_schema");
  return isSchemaObject(schema) ? schema : undefined;
}

/**
 * The configuration of a Replicate model's latest version, from the cache or
 * from the backend's model and version commands (then cached).
 */
export async function fetchReplicateModelConfig(
  token: string,
  owner: string,
  name: string,
): Promise<ModelConfig> {
  const cache = persistentModelConfigCache();
  const key = replicateCacheKey(owner, name);
  const cached = cache.get(key);
  if (cached) return cached;
  const model = await command("replicate_get_model", { api_key: token, owner, name });
  const latest = ownObject(model, "latest_version");
  const version = ownText(latest, "id") || "latest";
  let document = openApiSchema(latest);
  if (document === undefined && version !== "latest") {
    const reply = await command("replicate_get_model_version", {
      api_key: token,
      owner,
      name,
      version_id: version,
    });
    document = openApiSchema(reply);
  }
  if (document === undefined) throw new Error(`No schema found for ${owner}/${name}`);
  const config = buildReplicateModelConfig(
    { owner, name, version },
    document,
    ownText(model, "description"),
  );
  cache.set(key, config);
  return config;
}
