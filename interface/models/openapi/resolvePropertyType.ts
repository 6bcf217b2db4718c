import { ownList, ownMember, ownText, refTarget, type SchemaObject } from "./schemaObject";

/** The type an input property is treated as. */
export type ResolvedType = {
  type: string;
  enumValues?: unknown[];
  format?: string;
};

type Schemas = SchemaObject | undefined;

function nonEmptyEnum(schema: unknown): unknown[] | undefined {
  const values = ownList(schema, "enum");
  return values && values.length > 0 ? values : undefined;
}

// The schema's own type; OpenAPI 3.1 may list several, of which "null" says
// only that the value may be left out.
function typeOf(schema: unknown): string | undefined {
  const type = ownMember(schema, "type");
  if (typeof type === "string") return type;
  if (Array.isArray(type)) {
    return type.find((t): t is string => typeof t === "string" && t !== "null");
  }
  return undefined;
}

function withEnum(target: SchemaObject, values: unknown[]): ResolvedType {
  return { type: typeOf(target) ?? "string", enumValues: values };
}

function fromOwnType(property: unknown): ResolvedType | undefined {
  const type = typeOf(property);
  if (type === undefined) return undefined;
  const enumValues = ownList(property, "enum");
  const format = ownText(property, "format");
  return { type, ...(enumValues && { enumValues }), ...(format !== undefined && { format }) };
}

// An allOf wrapper names its schema by reference (an enum, or a nested
// object); failing that, a member's default tells a number from a text.
function fromAllOf(members: unknown[], schemas: Schemas): ResolvedType | undefined {
  for (const member of members) {
    const target = refTarget(member, schemas);
    if (!target) continue;
    const values = nonEmptyEnum(target);
    if (values) return withEnum(target, values);
    const type = typeOf(target);
    if (type !== undefined) return { type };
  }
  for (const member of members) {
    const value = ownMember(member, "default");
    if (value !== undefined) return { type: typeof value === "number" ? "number" : "string" };
  }
  return undefined;
}

function fromFalAnyOf(members: unknown[], schemas: Schemas): ResolvedType | undefined {
  for (const member of members) {
    const values = ownList(member, "enum");
    if (typeOf(member) === "string" && values) return { type: "string", enumValues: values };
    const target = refTarget(member, schemas);
    const targetValues = target && nonEmptyEnum(target);
    if (target && targetValues) return withEnum(target, targetValues);
  }
  for (const member of members) {
    const type = typeOf(member);
    if (type !== undefined && type !== "null" && type !== "object") return { type };
  }
  for (const member of members) {
    const targetType = typeOf(refTarget(member, schemas));
    if (targetType !== undefined) return { type: targetType };
    const type = typeOf(member);
    if (type !== undefined && type !== "null") return { type };
  }
  return undefined;
}

function fromReplicateAnyOf(members: unknown[], schemas: Schemas): ResolvedType | undefined {
  for (const member of members) {
    const target = refTarget(member, schemas);
    const targetValues = target && nonEmptyEnum(target);
    if (target && targetValues) return withEnum(target, targetValues);
    const targetType = typeOf(target);
    if (targetType !== undefined) return { type: targetType };
    const type = typeOf(member);
    if (type !== undefined && type !== "null") return { type };
  }
  return undefined;
}

function resolveWith(
  property: unknown,
  schemas: Schemas,
  fromAnyOf: (members: unknown[], schemas: Schemas) => ResolvedType | undefined,
): ResolvedType {
  const allOf = ownList(property, "allOf");
  const anyOf = ownList(property, "anyOf");
  return (
    fromOwnType(property) ??
    (allOf && fromAllOf(allOf, schemas)) ??
    (anyOf && fromAnyOf(anyOf, schemas)) ?? { type: "string" }
  );
}

/** The type of a Fal input property; `schemas` resolves its local references. */
export function resolvePropertyType(property: unknown, schemas: Schemas): ResolvedType {
  return resolveWith(property, schemas, fromFalAnyOf);
}

/** The type of a Replicate input property. */
export function resolveReplicatePropertyType(property: unknown, schemas: Schemas): ResolvedType {
  return resolveWith(property, schemas, fromReplicateAnyOf);
}
