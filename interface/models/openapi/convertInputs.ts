import type { ModelParameter, ModelPort } from "../modelConfig";
import type { OpenApiInput } from "./extractOpenApiIo";
import { orderInputKeys } from "./inputOrder";
import { isPromptKey, isSkippedKey, isTextInputKey } from "./inputWords";
import { labelFromKey, stripMediaSuffix } from "./labels";
import type { MediaPortType } from "./mediaPortType";
import { parameterFromSchema } from "./parameterFromSchema";
import type { ResolvedType } from "./resolvePropertyType";
import { isSchemaObject, ownText, type SchemaObject } from "./schemaObject";
import { takesList } from "./takesList";

/** How one provider's documents are read. */
export type InputRules = {
  provider: "fal" | "replicate";
  resolveType: (property: unknown, schemas: SchemaObject | undefined) => ResolvedType;
  mediaType: (key: string, property: unknown, resolved: ResolvedType) => MediaPortType | undefined;
  /** Fal: media labels lose their "URL" word, and text inputs other than prompts become ports. */
  falLabelsAndTextPorts: boolean;
};

export type ConvertedInputs = {
  promptKey: string;
  ports: ModelPort[];
  parameters: ModelParameter[];
};

/** The ports and parameters of a model's inputs, in display order. */
export function convertInputs(
  input: OpenApiInput,
  schemas: SchemaObject | undefined,
  rules: InputRules,
): ConvertedInputs {
  const ports: ModelPort[] = [];
  const parameters: ModelParameter[] = [];
  let promptKey: string | undefined;
  for (const key of orderInputKeys(input)) {
    if (isSkippedKey(key, rules.provider)) continue;
    const raw = input.properties[key];
    const property: SchemaObject = isSchemaObject(raw) ? raw : {};
    const resolved = rules.resolveType(property, schemas);
    const label = ownText(property, "title") ?? labelFromKey(key);
    const media = rules.mediaType(key, property, resolved);
    const list = takesList(property, resolved, schemas) ? { array: true } : {};
    if (media) {
      ports.push({
        key,
        label: rules.falLabelsAndTextPorts ? stripMediaSuffix(label) : label,
        type: media,
        required: input.required.includes(key),
        ...list,
      });
    } else if (isPromptKey(key, resolved.type)) {
      ports.push({ key, label, type: "text", ...list });
      promptKey ??= key;
    } else if (rules.falLabelsAndTextPorts && isTextInputKey(key, resolved.type)) {
      ports.push({ key, label, type: "text", ...list });
    } else {
      const parameter = parameterFromSchema(key, property, resolved);
      if (parameter) parameters.push(parameter);
    }
  }
  if (promptKey === undefined && ports.length === 0) {
    ports.push({ key: "prompt", label: "Prompt", type: "text", required: true });
  }
  return { promptKey: promptKey ?? "prompt", ports, parameters };
}
