import type { PortType } from "../modelConfig";
import {
  audioWords,
  containsAnyWord,
  falImageWords,
  falNonMediaUrlKeys,
  videoWords,
} from "./inputWords";
import type { ResolvedType } from "./resolvePropertyType";
import { ownList, ownObject, ownText } from "./schemaObject";

export type MediaPortType = Exclude<PortType, "text" | "images">;

const URL_WORD = /\b(urls?|uris?)\b/i;

/**
 * Whether the description speaks of a URL: only a text or a list can carry
 * one, and only the whole word counts ("during" and "security" hold "uri").
 */
function describesUrl(property: unknown, resolved: ResolvedType): boolean {
  if (resolved.type !== "string" && resolved.type !== "array") return false;
  return URL_WORD.test(ownText(property, "description") ?? "");
}

function isUri(schema: unknown): boolean {
  return ownText(schema, "format") === "uri";
}

function hasUriItems(schema: unknown): boolean {
  return isUri(ownObject(schema, "items"));
}

// A list named for its URLs ("image_urls") holds files as surely as a single
// "image_url" does, whether or not its description says so.
function hasUrlSuffix(k: string, resolved: ResolvedType): boolean {
  if (falNonMediaUrlKeys.includes(k)) return false;
  if (k.endsWith("_url") || k.endsWith("_uri") || k.endsWith("_path")) return true;
  return (
    resolved.type === "array" &&
    (k.endsWith("_urls") || k.endsWith("_uris") || k.endsWith("_paths"))
  );
}

/** The media kind of a Fal input, or none when it takes no file. */
export function mediaPortType(
  key: string,
  property: unknown,
  resolved: ResolvedType,
): MediaPortType | undefined {
  const k = key.toLowerCase();
  const anyOf = ownList(property, "anyOf") ?? [];
  const urlLike =
    isUri(property) ||
    describesUrl(property, resolved) ||
    hasUriItems(property) ||
    anyOf.some((member) => isUri(member) || hasUriItems(member)) ||
    hasUrlSuffix(k, resolved);
  if (!urlLike) return undefined;
  if (containsAnyWord(k, videoWords)) return "video";
  if (containsAnyWord(k, audioWords)) return "audio";
  if (containsAnyWord(k, falImageWords)) return "image";
  const description = (ownText(property, "description") ?? "").toLowerCase();
  if (description.includes("video")) return "video";
  if (description.includes("audio") || description.includes("speech")) return "audio";
  return "image";
}

/** The media kind of a Replicate input: files are marked by their format. */
export function replicateMediaPortType(
  key: string,
  property: unknown,
  resolved: ResolvedType,
): MediaPortType | undefined {
  const urlLike = isUri(property) || describesUrl(property, resolved) || hasUriItems(property);
  if (!urlLike) return undefined;
  if (containsAnyWord(key, videoWords)) return "video";
  if (containsAnyWord(key, audioWords)) return "audio";
  return "image";
}
