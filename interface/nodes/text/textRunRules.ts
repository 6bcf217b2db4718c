import { wellFormedText } from "../../app/wellFormedText";
import type { ModelConfig, ModelInputs } from "../../models/modelConfig";
import { setOwnValue } from "../../models/setOwnValue";
import type { FalQueueStatus, FalRunResult } from "../fal/FalRunner";
import type { UpstreamValue } from "../generation/collectUpstreamInputs";
import { extractOutputText } from "../generation/extractOutput";
import {
  uploadMediaValue,
  type GenerationRunRules,
  type MediaPreparation,
  type RunOutcome,
} from "../generation/generationKind";
import type { EndpointChoice } from "../generation/runEndpoint";
import { llmOutputSchema } from "./llmOutputSchema";

/** The media ports of the language-model router, one kind of medium each. */
export const routerMediaPortKeys = ["image_url", "video_url", "audio_url"] as const;

export const ROUTER_ENDPOINT = "openrouter/router";
export const MEDIA_REUPLOAD_NEEDED = "Media must be re-uploaded before it can be used";

/** A text model that runs through the router, which is told the model's name. */
export function isRouterConfig(
  config: ModelConfig | undefined,
): config is ModelConfig & { routerModel: string } {
  return typeof config?.routerModel === "string" && config.routerModel !== "";
}

/**
 * A wired medium for a language model: web and data addresses go as they
 * are; a page-local blob has no meaning outside this page; anything else is
 * a local file to upload.
 */
export function prepareTextMediaValue(
  value: UpstreamValue,
  tools: MediaPreparation,
): Promise<string> {
  const url = value.url;
  if (url.startsWith("http://") || url.startsWith("https://") || url.startsWith("data:")) {
    return Promise.resolve(url);
  }
  if (url.startsWith("blob:")) return Promise.reject(new Error(MEDIA_REUPLOAD_NEEDED));
  return uploadMediaValue(value, tools);
}

/** The router's own fields, set before the wired values so that none of them is lost. */
export function addRouterFields(input: ModelInputs, config: ModelConfig | undefined): ModelInputs {
  if (!isRouterConfig(config)) return input;
  setOwnValue(input, "model", config.routerModel);
  setOwnValue(input, "reasoning", true);
  return input;
}

const present = (value: unknown) => value !== undefined && value !== null;

function firstPresent(input: ModelInputs, first: string, second: string): unknown {
  return present(input[first]) ? input[first] : input[second];
}

function isEmpty(value: unknown): boolean {
  return !present(value) || value === "" || (Array.isArray(value) && value.length === 0);
}

/**
 * The router takes images and videos as lists and audio as one address:
 * the node's single-value ports are rewritten to those keys.
 */
export function reshapeRouterMedia(
  input: ModelInputs,
  config: ModelConfig | undefined,
): ModelInputs {
  if (!isRouterConfig(config)) return input;
  const output: ModelInputs = { ...input };
  for (const kind of ["image", "video"]) {
    const one = `${kind}_url`;
    const many = `${kind}_urls`;
    const value = firstPresent(input, many, one);
    const list = present(value) ? (Array.isArray(value) ? value : [value]) : [];
    delete output[one];
    delete output[many];
    if (list.length > 0) setOwnValue(output, many, list);
  }
  const audio = firstPresent(input, "audio_url", "audio_urls");
  const single: unknown = Array.isArray(audio) ? audio[0] : audio;
  delete output.audio_url;
  delete output.audio_urls;
  if (!isEmpty(single)) setOwnValue(output, "audio_url", single);
  return output;
}

/**
 * The router's route for the wired media (video before images before audio,
 * where the model has that route), else the router itself; any other text
 * model runs on its own endpoint.
 */
export function textNodeEndpoint({ config, modelEndpoint, media }: EndpointChoice): string {
  if (!isRouterConfig(config)) return modelEndpoint;
  const has = (kind: string) =>
    Object.hasOwn(media, `${kind}_url`) || Object.hasOwn(media, `${kind}_urls`);
  if (has("video") && config.videoEndpoint) return config.videoEndpoint;
  if (has("image") && config.visionEndpoint) return config.visionEndpoint;
  if (has("audio") && config.audioEndpoint) return config.audioEndpoint;
  return ROUTER_ENDPOINT;
}

/** Every queue update moves the progress by what its status says. */
export function textProgress(update: FalQueueStatus): number {
  const status = typeof update.status === "string" ? update.status.toLowerCase() : "";
  if (status.includes("complete")) return 1;
  if (status.includes("progress")) return 0.6;
  if (status.includes("queue")) return 0.2;
  return 0.4;
}

const TEXT_FIELDS = ["text", "output", "result", "transcript", "transcription", "content"];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * The generated text of a run's result: a language model's `output`, else
 * the first text field that models use, else the payload as JSON, so that a
 * run that succeeds always shows something.
 */
export function extractResultText(result: unknown): string {
  const payload =
    isRecord(result) && Object.hasOwn(result, "data") && Object.hasOwn(result, "requestId")
      ? result.data
      : result;
  const answer = llmOutputSchema.safeParse(payload);
  if (answer.success) return extractOutputText(answer.data.output);
  if (isRecord(payload)) {
    const field = TEXT_FIELDS.find((key) => Object.hasOwn(payload, key) && present(payload[key]));
    const value = field === undefined ? undefined : payload[field];
    return typeof value === "string" ? value : JSON.stringify(payload, null, 2);
  }
  if (Array.isArray(payload)) return JSON.stringify(payload, null, 2);
  return String(payload);
}

/**
 * The text becomes the node's output; a text that is not empty is saved too.
 * Half a character in it (an answer cut inside an emoji) becomes U+FFFD.
 */
export function textOutcome(result: FalRunResult): RunOutcome {
  const text = wellFormedText(extractResultText(result));
  return {
    patch: { text },
    save:
      text === ""
        ? null
        : {
            output: text,
            stillShown: (data) => "text" in data && data.text === text,
            savedPatch: (filePath) => ({ lastSavedPath: filePath }),
          },
  };
}

/** The text node in the run protocol. */
export const textRunRules: GenerationRunRules = {
  nodeKind: "TextNode",
  mediaType: "text",
  prepareMediaValue: prepareTextMediaValue,
  beforeWiredValues: addRouterFields,
  afterWiredValues: reshapeRouterMedia,
  chooseEndpoint: textNodeEndpoint,
  progressFor: textProgress,
  finish: textOutcome,
};
