/**
 * Writes `value` as an own property, so that keys taken from model
 * descriptions (even "__proto__") never reach the object's prototype.
 */
export function setOwnValue(target: Record<string, unknown>, key: string, value: unknown): void {
  Object.defineProperty(target, key, {
    value,
    writable: true,
    enumerable: true,
    configurable: true,
  });
}
