import {
  componentSchemas,
  ownList,
  ownMember,
  ownObject,
  refTarget,
  type SchemaObject,
} from "./schemaObject";

/** What the converters read of a model's input schema. */
export type OpenApiInput = {
  properties: SchemaObject;
  required: string[];
  /** Fal's display order of the input keys, when the document gives one. */
  orderKeys?: string[];
};

export type OpenApiIo = {
  input: OpenApiInput;
  output?: SchemaObject;
};

function texts(list: unknown[] | undefined): string[] {
  return (list ?? []).filter((item): item is string => typeof item === "string");
}

function inputFrom(schema: SchemaObject | undefined): OpenApiInput | undefined {
  const properties = ownObject(schema, "properties");
  if (!properties) return undefined;
  const order = ownList(schema, "x-fal-order-properties");
  return {
    properties,
    required: texts(ownList(schema, "required")),
    ...(order && { orderKeys: texts(order) }),
  };
}

function isOutputSchema(schema: SchemaObject | undefined): schema is SchemaObject {
  return (
    schema !== undefined &&
    (ownMember(schema, "type") !== undefined ||
      ownMember(schema, "anyOf") !== undefined ||
      ownMember(schema, "properties") !== undefined)
  );
}

/** `components.schemas.Input` and `Output` only (the Replicate form). */
export function extractComponentIo(document: unknown): {
  input?: OpenApiInput;
  output?: SchemaObject;
} {
  const schemas = componentSchemas(document);
  const output = ownObject(schemas, "Output");
  return {
    input: inputFrom(ownObject(schemas, "Input")),
    output: isOutputSchema(output) ? output : undefined,
  };
}

// The schema that `…content["application/json"].schema.$ref` names.
function jsonBodyTarget(
  holder: unknown,
  schemas: SchemaObject | undefined,
): SchemaObject | undefined {
  const content = ownObject(ownObject(holder, "content"), "application/json");
  return refTarget(ownObject(content, "schema"), schemas);
}

/**
 * The input and output schemas of a Fal document: the components named
 * Input and Output, else those that the queue paths refer to (the submit
 * path's request body, the result path's reply).
 */
export function extractOpenApiIo(document: unknown): OpenApiIo {
  const schemas = componentSchemas(document);
  let { input, output } = extractComponentIo(document);
  const paths = ownObject(document, "paths") ?? {};
  for (const [path, entry] of Object.entries(paths)) {
    if (input === undefined) {
      const post = ownObject(entry, "post");
      if (post) input = inputFrom(jsonBodyTarget(ownObject(post, "requestBody"), schemas));
    }
    const isResultPath =
      path.includes("/requests/") && !path.includes("/status") && !path.includes("/cancel");
    if (output === undefined && isResultPath) {
      const get = ownObject(entry, "get");
      if (get) output = jsonBodyTarget(ownObject(ownObject(get, "responses"), "200"), schemas);
    }
  }
  return { input: input ?? { properties: {}, required: [] }, output };
}
