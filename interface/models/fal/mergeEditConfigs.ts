import { withCuratedRouting } from "../curatedRouting";
import { foldPortKey } from "../lookupModelConfig";
import type { ModelConfig, ModelParameter, ModelPort } from "../modelConfig";

/**
 * One configuration for a curated model that runs on two endpoints: the
 * curated ports, then the inputs of the main and the edit descriptions that
 * no earlier port names; the parameters of both. Media ports are optional,
 * since the node runs either endpoint. Builds new objects throughout: the
 * catalogue's own entries are never changed.
 */
export function mergeEditConfigs(
  curated: ModelConfig,
  primary: ModelConfig,
  secondary: ModelConfig,
): ModelConfig {
  const taken = new Set<string>();
  const ports: ModelPort[] = [];
  for (const port of [...curated.ports, ...primary.ports, ...secondary.ports]) {
    const folded = foldPortKey(port.key);
    if (taken.has(folded)) continue;
    taken.add(folded);
    ports.push(port.type === "text" ? { ...port } : { ...port, required: false });
  }
  const parameterKeys = new Set(primary.parameters.map((parameter) => parameter.key));
  const parameters: ModelParameter[] = [
    ...primary.parameters,
    ...secondary.parameters.filter((parameter) => !parameterKeys.has(parameter.key)),
  ].map((parameter) => ({ ...parameter }));
  return withCuratedRouting(
    {
      ...primary,
      id: curated.id,
      label: curated.label,
      description: curated.description,
      model: curated.model,
      ports,
      parameters,
    },
    curated,
  );
}
