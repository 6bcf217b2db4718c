import type { GenerationNodeData } from "../../editor/types";
import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import type { ModelConfig, ModelInputs } from "../../models/modelConfig";
import { isProviderModelRef, modelRefId, type ModelRef } from "../../models/modelRef";
import { isVoiceCloneModel, takesVoiceId } from "../../models/voiceModels";
import { mediaOutcome, mediaRunRules, type GenerationRunRules } from "../generation/generationKind";
import { mediaNodeEndpoint } from "../generation/runEndpoint";
import { extractVoiceId } from "./extractVoiceId";

/** A voice-cloning model: only a reference in provider form counts. */
export function isVoiceCloneRef(model: ModelRef): boolean {
  return isProviderModelRef(model) && isVoiceCloneModel(model.id);
}

const noVoice = { voiceId: null, voiceName: null };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * The MiniMax speech models on Fal read the voice from
 * `voice_setting.voice_id`; the voice picker keeps it under `voice_id`.
 */
export function placeVoiceId(input: ModelInputs, config: ModelConfig | undefined): ModelInputs {
  if (!config || !takesVoiceId(modelRefId(config.model)) || typeof input.voice_id !== "string") {
    return input;
  }
  const { voice_id: voiceId, ...rest } = input;
  if (voiceId === "") return rest;
  const setting = isRecord(rest.voice_setting) ? rest.voice_setting : {};
  return { ...rest, voice_setting: { ...setting, voice_id: voiceId } };
}

const media = mediaRunRules("AudioNode", "audio", mediaNodeEndpoint);

/**
 * The audio node in the run protocol: as the image node, plus the voice a
 * cloning run creates (cleared when such a run starts, and by any other
 * model's success), named when the library holds it already.
 */
export const audioRunRules: GenerationRunRules = {
  ...media,
  startPatch: (_data: GenerationNodeData, model) => (isVoiceCloneRef(model) ? noVoice : {}),
  afterWiredValues: placeVoiceId,
  finish: (result, { model }) => {
    const outcome = mediaOutcome(result);
    const voiceId = isVoiceCloneRef(model) ? extractVoiceId(result) : null;
    const voiceName =
      voiceId === null
        ? null
        : (useVoiceLibraryStore.getState().findByVoiceId(voiceId)?.name ?? null);
    return { ...outcome, patch: { ...outcome.patch, voiceId, voiceName } };
  },
  modelSwitchPatch: noVoice,
};
