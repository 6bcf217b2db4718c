import type { ModelConfig } from "../modelConfig";
import type { LegacyModelRef } from "../modelRef";
import { convertInputs, type InputRules } from "../openapi/convertInputs";
import { extractComponentIo } from "../openapi/extractOpenApiIo";
import { replicateMediaPortType } from "../openapi/mediaPortType";
import { replicateOutputTypeOf } from "../openapi/outputTypeOf";
import { resolveReplicatePropertyType } from "../openapi/resolvePropertyType";
import { componentSchemas } from "../openapi/schemaObject";

const replicateRules: InputRules = {
  provider: "replicate",
  resolveType: resolveReplicatePropertyType,
  mediaType: replicateMediaPortType,
  falLabelsAndTextPorts: false,
};

/** The configuration of a Replicate model version, from its OpenAPI document. */
export function buildReplicateModelConfig(
  ref: LegacyModelRef,
  document: unknown,
  description?: string,
): ModelConfig {
  const { input, output } = extractComponentIo(document);
  // Replicate orders its inputs by `x-order` alone.
  const { promptKey, ports, parameters } = convertInputs(
    { properties: input?.properties ?? {}, required: input?.required ?? [] },
    componentSchemas(document),
    replicateRules,
  );
  const { owner, name, version } = ref;
  return {
    id: `dynamic-${owner}-${name}`,
    label: `${owner}/${name}`,
    description: description ?? "",
    model: { owner, name, version },
    outputType: replicateOutputTypeOf(output),
    promptKey,
    ports,
    parameters,
  };
}
