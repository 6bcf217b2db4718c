import type { NodeDataPatch } from "../types";

/** Whether writing the patch over a node's data would change any of its values. */
export function patchChangesData(data: object, patch: NodeDataPatch): boolean {
  const current = data as Record<string, unknown>;
  return Object.entries(patch).some(([key, value]) => !Object.is(current[key], value));
}
