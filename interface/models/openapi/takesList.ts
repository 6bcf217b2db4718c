import type { ResolvedType } from "./resolvePropertyType";
import { ownList, ownMember, refTarget, type SchemaObject } from "./schemaObject";

// A schema of type "array", or one whose list of types (OpenAPI 3.1) holds it.
function isListSchema(schema: unknown): boolean {
  const type = ownMember(schema, "type");
  return type === "array" || (Array.isArray(type) && type.includes("array"));
}

/**
 * Whether an input takes a list of values: its type is a list, or a list
 * is one of the forms its `anyOf` or `oneOf` allows (`image_urls` as a list
 * or null), inline or by reference. Such an input is a list port: every
 * value wired into it is sent.
 */
export function takesList(
  property: unknown,
  resolved: ResolvedType,
  schemas: SchemaObject | undefined,
): boolean {
  if (resolved.type === "array" || isListSchema(property)) return true;
  const members = [...(ownList(property, "anyOf") ?? []), ...(ownList(property, "oneOf") ?? [])];
  return members.some((member) => isListSchema(member) || isListSchema(refTarget(member, schemas)));
}
