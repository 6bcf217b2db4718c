import { isModelRef } from "../../editor/graph/nodeModelConfig";
import type { GenerationNodeData, NodeDataPatch } from "../../editor/types";
import type { GenerationMediaType } from "../../gallery/autoSaveGeneration";
import type { ModelConfig, ModelInputs } from "../../models/modelConfig";
import type { ModelRef } from "../../models/modelRef";
import type { GenerationNodeKind } from "../../models/nodeKinds";
import { defaultModelByNodeKind } from "../../models/presets";
import type { FalQueueStatus, FalRunResult } from "../fal/FalRunner";
import { mayUploadValue, notAMediaFileMessage } from "../fal/localFile";
import type { UpstreamValue } from "./collectUpstreamInputs";
import { extractOutputUrl } from "./extractOutput";
import type { EndpointChoice } from "./runEndpoint";

export type { GenerationMediaType };

/** What a run knows when its result arrives. */
export type RunContext = {
  model: ModelRef;
  config: ModelConfig | undefined;
  /** The run's prompt, trimmed. */
  prompt: string;
  /** The node's data when the run started. */
  data: GenerationNodeData;
};

/** The auto-save of a run's output and what it writes back. */
export type OutputSave = {
  /** The output URL, or a text node's text. */
  output: string;
  /**
   * Whether the node still shows this run's output when the save finishes:
   * only then are the saved paths written, so that an older run's late save
   * never replaces a newer run's output.
   */
  stillShown: (data: GenerationNodeData) => boolean;
  savedPatch: (filePath: string) => NodeDataPatch;
};

export type RunOutcome = {
  /** Written with "success" and progress 1. */
  patch: NodeDataPatch;
  save: OutputSave | null;
};

export type MediaPreparation = {
  upload: (value: string, signal?: AbortSignal) => Promise<string>;
  signal: AbortSignal;
};

/**
 * What one kind of generator node decides in the run protocol; everything
 * else (checks, gathering, the queue run, cancel, clean-up, auto-save) is
 * shared. The text and audio nodes give their own rules here.
 */
export type GenerationRunRules = {
  nodeKind: GenerationNodeKind;
  mediaType: GenerationMediaType;
  /** More fields written when a run starts. */
  startPatch?: (data: GenerationNodeData, model: ModelRef) => NodeDataPatch;
  /** Makes one value wired into a media port usable in the request (a URL). */
  prepareMediaValue: (value: UpstreamValue, tools: MediaPreparation) => Promise<string>;
  /** The kind's own request fields, placed before the wired values. */
  beforeWiredValues?: (input: ModelInputs, config: ModelConfig | undefined) => ModelInputs;
  /** The kind's reshaping of the finished request input. */
  afterWiredValues?: (input: ModelInputs, config: ModelConfig | undefined) => ModelInputs;
  chooseEndpoint: (choice: EndpointChoice) => string;
  /** The progress a queue update moves the node to; null leaves it. */
  progressFor: (status: FalQueueStatus) => number | null;
  /** What a finished run writes and saves. */
  finish: (result: FalRunResult, context: RunContext) => RunOutcome;
  /** Written with the new model and inputs on a model switch. */
  modelSwitchPatch?: NodeDataPatch;
};

/** The node's model; a stored node without a usable one shows its kind's default. */
export function nodeModel(data: GenerationNodeData, nodeKind: GenerationNodeKind): ModelRef {
  return isModelRef(data.model) ? data.model : defaultModelByNodeKind[nodeKind];
}

/**
 * A wired value as a URL: web addresses as they are, a local file uploaded
 * to Fal storage. Only media nodes' outputs are read as files; a text that
 * names a file is refused, never read.
 */
export function uploadMediaValue(value: UpstreamValue, tools: MediaPreparation): Promise<string> {
  if (!mayUploadValue(value.sourceKind, value.url)) {
    return Promise.reject(new Error(notAMediaFileMessage(value.url)));
  }
  return tools.upload(value.url, tools.signal);
}

/** Image, video and audio nodes: half way once the job runs. */
export function mediaProgress(status: FalQueueStatus): number | null {
  return status.status === "IN_PROGRESS" ? 0.5 : null;
}

/**
 * Image, video and audio nodes: the output URL (none when the result holds
 * none: the earlier output is gone), saved and then shown from its file.
 */
export function mediaOutcome(result: FalRunResult): RunOutcome {
  const url = extractOutputUrl(result);
  return {
    // The saved mark belongs to this output only once its save is done.
    patch: { lastOutputUrl: url, lastSavedPath: null },
    save:
      url === null
        ? null
        : {
            output: url,
            stillShown: (data) => data.lastOutputUrl === url,
            savedPatch: (filePath) => ({ lastSavedPath: filePath, lastOutputUrl: filePath }),
          },
  };
}

/** The run rules of a node that outputs a medium. */
export function mediaRunRules(
  nodeKind: GenerationNodeKind,
  mediaType: GenerationMediaType,
  chooseEndpoint: (choice: EndpointChoice) => string,
): GenerationRunRules {
  return {
    nodeKind,
    mediaType,
    prepareMediaValue: uploadMediaValue,
    chooseEndpoint,
    progressFor: mediaProgress,
    finish: mediaOutcome,
  };
}
