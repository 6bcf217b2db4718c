// Node data come from stored projects as well as from the canvas, so the
// graph functions read them defensively.

export function readString(data: Record<string, unknown>, key: string): string | null {
  const value = data[key];
  return typeof value === "string" && value !== "" ? value : null;
}

export function readKind(data: unknown): string | null {
  if (data === null || typeof data !== "object") return null;
  const kind = (data as Record<string, unknown>).kind;
  return typeof kind === "string" ? kind : null;
}
