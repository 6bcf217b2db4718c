import type { ModelConfig, ModelInputs } from "./modelConfig";
import { setOwnValue } from "./setOwnValue";

/** The request input of a run: the node's inputs, with the prompt under the model's prompt key. */
export function buildModelInput(
  config: ModelConfig,
  inputs: ModelInputs,
  prompt: string,
): ModelInputs {
  const input: ModelInputs = { ...inputs };
  if (prompt !== "") setOwnValue(input, config.promptKey, prompt);
  return input;
}
