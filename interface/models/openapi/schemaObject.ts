import { isRecord } from "../../app/persistedStorage";

/** One JSON object of an OpenAPI document, read key by key. */
export type SchemaObject = Record<string, unknown>;

export const isSchemaObject: (value: unknown) => value is SchemaObject = isRecord;

/**
 * The document's own value under `key`. Keys come from outside documents, so
 * inherited members ("constructor", "__proto__") never count.
 */
export function ownMember(object: unknown, key: string): unknown {
  return isSchemaObject(object) && Object.hasOwn(object, key) ? object[key] : undefined;
}

/** The own member under `key` when it is an object. */
export function ownObject(object: unknown, key: string): SchemaObject | undefined {
  const value = ownMember(object, key);
  return isSchemaObject(value) ? value : undefined;
}

/** The own member under `key` when it is a text. */
export function ownText(object: unknown, key: string): string | undefined {
  const value = ownMember(object, key);
  return typeof value === "string" ? value : undefined;
}

/** The own member under `key` when it is a list. */
export function ownList(object: unknown, key: string): unknown[] | undefined {
  const value = ownMember(object, key);
  return Array.isArray(value) ? value : undefined;
}

/** `components.schemas` of a document. */
export function componentSchemas(document: unknown): SchemaObject | undefined {
  return ownObject(ownObject(document, "components"), "schemas");
}

const LOCAL_REF_PREFIX = "#/components/schemas/";

/**
 * The schema a local reference ("#/components/schemas/<name>") names, when
 * it is an object; any other reference form resolves to nothing.
 */
export function resolveSchemaRef(
  ref: unknown,
  schemas: SchemaObject | undefined,
): SchemaObject | undefined {
  if (typeof ref !== "string" || !ref.startsWith(LOCAL_REF_PREFIX)) return undefined;
  return ownObject(schemas, ref.slice(LOCAL_REF_PREFIX.length));
}

/** The target of the schema's own `$ref`, resolved locally. */
export function refTarget(
  schema: unknown,
  schemas: SchemaObject | undefined,
): SchemaObject | undefined {
  return resolveSchemaRef(ownMember(schema, "$ref"), schemas);
}
