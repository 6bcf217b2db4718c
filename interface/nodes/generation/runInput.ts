import { sizePatchKeys } from "../../models/inputPatch";
import type { ModelConfig, ModelInputs, ModelPort, ModelPreset } from "../../models/modelConfig";
import { buildModelInput } from "../../models/modelInput";
import { setOwnValue } from "../../models/setOwnValue";
import { modelParameters } from "../../models/voiceModels";
import type { UpstreamValue } from "./collectUpstreamInputs";
import { mediaInputPort } from "./resolvePortKey";

/** Wired media by the request key they go under: one URL, or a list for a list port. */
export type MediaValues = Record<string, string | string[]>;

/** The keys of the ports that take text; without a configuration, "prompt" alone. */
export function textKeysOf(config: ModelConfig | undefined): string[] {
  return config
    ? config.ports.filter((port) => port.type === "text").map((port) => port.key)
    : ["prompt"];
}

/**
 * The input keys that belong to a model: its ports, its parameters and what
 * its preset's defaults and size options write. A node keeps the values of
 * earlier models in its inputs; only these go with this model's requests.
 */
export function modelInputKeys(config: ModelConfig, preset: ModelPreset | undefined): Set<string> {
  return new Set([
    ...config.ports.map((port) => port.key),
    ...modelParameters(config).map((parameter) => parameter.key),
    ...sizePatchKeys(config.size),
    ...sizePatchKeys(preset?.size),
    ...Object.keys(preset?.defaults ?? {}),
  ]);
}

/**
 * What a port is sent of the values wired into it, curated or imported
 * alike: all of them, in the order of the edges, when it takes a list;
 * else the first.
 */
function portValue(port: ModelPort | undefined, values: string[]): string | string[] {
  return port?.array ? values : values[0]!;
}

/**
 * Makes the wired values of every media port usable (as URLs), the values
 * of one port together, the ports one after another, and places each port's
 * under its request key: a list for a list port, else the first URL. A later
 * port with the same request key replaces an earlier one.
 */
export async function gatherMediaValues(
  byPort: Record<string, UpstreamValue[]>,
  config: ModelConfig | undefined,
  prepare: (value: UpstreamValue) => Promise<string>,
): Promise<MediaValues> {
  const textKeys = textKeysOf(config);
  const ports = config?.ports ?? [];
  const media: MediaValues = {};
  for (const [key, values] of Object.entries(byPort)) {
    if (textKeys.includes(key) || values.length === 0) continue;
    const urls = await Promise.all(values.map(prepare));
    const port = mediaInputPort(key, ports);
    setOwnValue(media, port?.key ?? key, portValue(port, urls));
  }
  return media;
}

export type RunInputParts = {
  config: ModelConfig | undefined;
  preset: ModelPreset | undefined;
  /** The node's stored inputs. */
  inputs: ModelInputs;
  /** The prompt of the run (linked, else typed), trimmed. */
  prompt: string;
  byPort: Record<string, UpstreamValue[]>;
  media: MediaValues;
  /** A node kind's own fields, added before the wired values are placed. */
  beforeWiredValues?: (input: ModelInputs, config: ModelConfig | undefined) => ModelInputs;
  /** A node kind's reshaping of the finished input. */
  afterWiredValues?: (input: ModelInputs, config: ModelConfig | undefined) => ModelInputs;
};

function pickKeys(inputs: ModelInputs, keys: Set<string>): ModelInputs {
  const picked: ModelInputs = {};
  for (const [key, value] of Object.entries(inputs)) {
    if (keys.has(key)) setOwnValue(picked, key, value);
  }
  return picked;
}

/**
 * The request input of a run: the node's inputs that belong to its model,
 * the prompt under the model's prompt key, the texts wired into each other
 * text port (the first, or all for a list port), then the wired media.
 * Without a configuration nothing says which stored inputs the model
 * takes: only the prompt and the wired values go.
 */
export function buildRunInput(parts: RunInputParts): ModelInputs {
  const { config, byPort } = parts;
  let input: ModelInputs = config
    ? buildModelInput(
        config,
        pickKeys(parts.inputs, modelInputKeys(config, parts.preset)),
        parts.prompt,
      )
    : { prompt: parts.prompt };
  if (parts.beforeWiredValues) input = parts.beforeWiredValues(input, config);
  for (const port of config?.ports ?? []) {
    if (port.type !== "text" || port.key === "prompt" || !Object.hasOwn(byPort, port.key)) continue;
    const texts = byPort[port.key]!.map((value) => value.url);
    if (texts.length > 0) setOwnValue(input, port.key, portValue(port, texts));
  }
  for (const [key, value] of Object.entries(parts.media)) setOwnValue(input, key, value);
  if (parts.afterWiredValues) input = parts.afterWiredValues(input, config);
  return input;
}
