import type { ModelParameter, ParameterOptionValue } from "../modelConfig";
import { labelFromKey } from "./labels";
import type { ResolvedType } from "./resolvePropertyType";
import { ownMember, ownText } from "./schemaObject";

function isOptionValue(value: unknown): value is ParameterOptionValue {
  return typeof value === "string" || typeof value === "number";
}

function ownNumber(property: unknown, key: string): number | undefined {
  const value = ownMember(property, key);
  return typeof value === "number" ? value : undefined;
}

/** A setting of the model that a node shows in its parameters panel; none for lists and objects. */
export function parameterFromSchema(
  key: string,
  property: unknown,
  resolved: ResolvedType,
): ModelParameter | undefined {
  const label = ownText(property, "title") ?? labelFromKey(key);
  const defaultValue = ownMember(property, "default");
  const base = { key, label, ...(defaultValue !== undefined && { defaultValue }) };
  // Options are sent as they are; a null or an object among the allowed
  // values cannot be chosen from a menu, and a value listed twice is one
  // option (4 and "4" stay two: they are sent differently).
  const values = (resolved.enumValues ?? [])
    .filter(isOptionValue)
    .filter((value, index, all) => all.indexOf(value) === index);
  if (values.length > 0) {
    return {
      ...base,
      type: "enum",
      options: values.map((value) => ({ value, label: String(value) })),
    };
  }
  switch (resolved.type) {
    case "boolean":
      return { ...base, type: "boolean" };
    case "number":
    case "integer": {
      const min = ownNumber(property, "minimum");
      const max = ownNumber(property, "maximum");
      return {
        ...base,
        type: "number",
        ...(min !== undefined && { min }),
        ...(max !== undefined && { max }),
        ...(resolved.type === "integer" && { step: 1 }),
      };
    }
    case "string":
      return { ...base, type: "text" };
    default:
      return undefined;
  }
}
