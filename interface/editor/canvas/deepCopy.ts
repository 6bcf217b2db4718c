/** A deep copy of plain workflow data. */
export function deepCopy<T>(value: T): T {
  try {
    return structuredClone(value);
  } catch {
    // Something not cloneable slipped into the data (a function, say): keep
    // what JSON can hold, as the stored project would.
    return JSON.parse(JSON.stringify(value)) as T;
  }
}
