import type { ModelInputs } from "./modelConfig";

const RATIO_PATTERN = /^(\d+(?:\.\d+)?):(\d+(?:\.\d+)?)$/;
const SQUARE = "1 / 1";

/**
 * The CSS aspect ratio of a node's preview box, from the input its model
 * names; only the node's own inputs count, never a parameter's default.
 */
export function previewAspectRatio(
  entry: { previewAspectRatioKey?: string } | null | undefined,
  inputs: ModelInputs | null | undefined,
): string {
  const key = entry?.previewAspectRatioKey;
  if (!key) return SQUARE;
  const value = inputs?.[key];
  if (typeof value !== "string") return SQUARE;
  if (value === "auto" || value === "match_input_image" || value === "custom") return SQUARE;
  const match = RATIO_PATTERN.exec(value.trim());
  if (!match) return SQUARE;
  return `${match[1]} / ${match[2]}`;
}
