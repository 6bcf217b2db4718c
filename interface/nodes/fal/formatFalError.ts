import { GENERATION_FAILED } from "./falTexts";

type Fields = Record<string, unknown>;

const MAX_DEPTH = 4;
const NESTED_FIELDS = ["body", "data", "response", "error", "cause"] as const;

function isObject(value: unknown): value is Fields {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The detail entries of a validation failure, wherever the error keeps them. */
function findDetailList(value: unknown, depth: number): Fields[] | null {
  if (depth > MAX_DEPTH) return null;
  if (typeof value === "string") {
    const trimmed = value.trim();
    if (!trimmed.startsWith("{") && !trimmed.startsWith("[")) return null;
    let parsed: unknown;
    try {
      parsed = JSON.parse(trimmed);
    } catch {
      return null;
    }
    return findDetailList(parsed, depth + 1);
  }
  if (!isObject(value)) return null;
  if (Array.isArray(value.detail)) {
    const entries = value.detail.filter(isObject);
    if (entries.length > 0) return entries;
  }
  for (const field of NESTED_FIELDS) {
    if (!(field in value)) continue;
    const found = findDetailList(value[field], depth + 1);
    if (found) return found;
  }
  return null;
}

function entryLocation(loc: unknown): string {
  const names = Array.isArray(loc) ? loc.filter((m): m is string => typeof m === "string") : [];
  // Validation errors name the request body first; the field is what matters.
  if (names[0] === "body") names.shift();
  return names.join(".");
}

function entryLine(entry: Fields): string | null {
  const location = entryLocation(entry.loc);
  const { msg, type } = entry;
  if (type === "content_policy_violation") {
    let line = "Content policy violation";
    if (location) line += ` (${location})`;
    if (typeof msg === "string") line += `: ${msg}`;
    return line;
  }
  if (typeof msg === "string") return location ? `${location}: ${msg}` : msg;
  if (typeof type === "string") return location ? `${location}: ${type}` : type;
  return null;
}

function detailLines(entries: Fields[] | null): string | null {
  const lines = (entries ?? []).map(entryLine).filter((line): line is string => line !== null);
  return lines.length > 0 ? lines.join(" | ") : null;
}

/** One readable line for any failure of a run; never empty. */
export function formatFalError(failure: unknown): string {
  const fromList = detailLines(findDetailList(failure, 0));
  if (fromList) return fromList;
  if (isObject(failure)) {
    const { message, detail } = failure;
    if (typeof message === "string" && message !== "") {
      return detailLines(findDetailList(message, 1)) ?? message;
    }
    if (typeof detail === "string" && detail !== "") return detail;
  }
  if (typeof failure === "string" && failure !== "") return failure;
  return GENERATION_FAILED;
}
