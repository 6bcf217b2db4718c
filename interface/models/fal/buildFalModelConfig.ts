import type { ModelConfig } from "../modelConfig";
import type { ProviderModelRef } from "../modelRef";
import { convertInputs, type InputRules } from "../openapi/convertInputs";
import { extractOpenApiIo } from "../openapi/extractOpenApiIo";
import { mediaPortType } from "../openapi/mediaPortType";
import { outputTypeOf } from "../openapi/outputTypeOf";
import { resolvePropertyType } from "../openapi/resolvePropertyType";
import { componentSchemas } from "../openapi/schemaObject";

const falRules: InputRules = {
  provider: "fal",
  resolveType: resolvePropertyType,
  mediaType: mediaPortType,
  falLabelsAndTextPorts: true,
};

/** The configuration of a Fal endpoint, from its OpenAPI document. */
export function buildFalModelConfig(
  ref: ProviderModelRef,
  document: unknown,
  description?: string,
  displayName?: string,
): ModelConfig {
  const { input, output } = extractOpenApiIo(document);
  const { promptKey, ports, parameters } = convertInputs(
    input,
    componentSchemas(document),
    falRules,
  );
  return {
    id: `dynamic-fal-${ref.id.replace(/[/\\]/g, "-")}`,
    label: displayName || ref.id,
    description: description ?? "",
    model: { provider: "fal", id: ref.id },
    outputType: outputTypeOf(output),
    promptKey,
    ports,
    parameters,
  };
}
