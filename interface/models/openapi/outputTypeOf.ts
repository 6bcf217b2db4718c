import type { OutputType } from "../modelConfig";
import { ownList, ownMember, ownObject, ownText, type SchemaObject } from "./schemaObject";

function hasAny(properties: SchemaObject, keys: readonly string[]): boolean {
  return keys.some((key) => Object.hasOwn(properties, key));
}

// A Fal result is an object whose member names say what it holds.
function fromProperties(properties: SchemaObject): OutputType {
  if (hasAny(properties, ["images", "image"])) return "image";
  if (hasAny(properties, ["video", "videos"])) return "video";
  if (hasAny(properties, ["audio", "audio_url", "audio_file"])) return "audio";
  if (hasAny(properties, ["text", "output"])) return "text";
  return "image";
}

function fromAnyOf(members: unknown[]): OutputType | undefined {
  for (const member of members) {
    const type = ownMember(member, "type");
    const format = ownText(member, "format");
    if (type === "string" && format === "uri") return "image";
    if (type === "array" && ownText(ownObject(member, "items"), "format") === "uri") return "image";
    if (type === "string" && format === undefined) return "text";
  }
  return undefined;
}

function outputTypeWith(schema: SchemaObject | undefined, readProperties: boolean): OutputType {
  if (!schema) return "image";
  const type = ownMember(schema, "type");
  if (type === "string") return ownText(schema, "format") === "uri" ? "image" : "text";
  if (type === "array") return "image";
  const properties = ownObject(schema, "properties");
  if (readProperties && type === "object" && properties) return fromProperties(properties);
  const anyOf = ownList(schema, "anyOf");
  return (anyOf && fromAnyOf(anyOf)) ?? "image";
}

/** What a Fal model returns, from its output schema. */
export function outputTypeOf(schema: SchemaObject | undefined): OutputType {
  return outputTypeWith(schema, true);
}

/** What a Replicate model returns: its output's member names are not read. */
export function replicateOutputTypeOf(schema: SchemaObject | undefined): OutputType {
  return outputTypeWith(schema, false);
}
