import { lookupModelConfig } from "../../models/lookupModelConfig";
import type { ModelConfig } from "../../models/modelConfig";
import type { ModelRef } from "../../models/modelRef";

export function isModelRef(value: unknown): value is ModelRef {
  if (value === null || typeof value !== "object") return false;
  const v = value as Record<string, unknown>;
  if ("provider" in v) return typeof v.provider === "string" && typeof v.id === "string";
  if ("owner" in v) return typeof v.owner === "string" && typeof v.name === "string";
  return false;
}

/**
 * The configuration of the model named in node data. A stored project may
 * hold anything under `model`; what is no model reference has none.
 */
export function nodeModelConfig(data: unknown): ModelConfig | undefined {
  if (data === null || typeof data !== "object") return undefined;
  const model = (data as Record<string, unknown>).model;
  return isModelRef(model) ? lookupModelConfig(model) : undefined;
}

export function hasModelKey(data: unknown): boolean {
  return data !== null && typeof data === "object" && "model" in data;
}
