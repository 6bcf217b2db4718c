import type { InputPatch, SizeOptions } from "./modelConfig";
import { setOwnValue } from "./setOwnValue";

/** A copy of `target` with the patch applied; a null value removes its key. */
export function applyPatch<T extends Record<string, unknown>>(
  target: T,
  patch: InputPatch,
): Record<string, unknown> {
  const result: Record<string, unknown> = { ...target };
  for (const [key, value] of Object.entries(patch)) {
    if (value === null) delete result[key];
    else setOwnValue(result, key, value);
  }
  return result;
}

/** Every input key that some size option writes, in order of first appearance. */
export function sizePatchKeys(size: SizeOptions | null | undefined): string[] {
  const keys = new Set<string>();
  for (const option of size?.options ?? []) {
    for (const key of Object.keys(option.patch)) keys.add(key);
  }
  return [...keys];
}
