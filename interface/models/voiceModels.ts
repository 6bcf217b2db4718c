import type { ModelConfig, ModelParameter } from "./modelConfig";
import { isProviderModelRef, toLegacyModelRef, type ModelRef } from "./modelRef";

// Which models make a voice and which speak with a saved one. The curated
// MiniMax models on Fal are named otherwise than the models these features
// were first written for ("voice-cloning" on Replicate, owner "minimax"), so
// both forms count.

/** The parameter a saved voice fills. */
export const VOICE_ID_KEY = "voice_id";

export const curatedVoiceSpeechModelIds: readonly string[] = [
  "fal-ai/minimax/speech-2.8-hd",
  "fal-ai/minimax/speech-2.8-turbo",
];
export const curatedVoiceCloneModelId = "fal-ai/minimax/voice-clone";

function lastSegment(id: string): string {
  return id.slice(id.lastIndexOf("/") + 1);
}

/** A model whose run creates a voice: "…voice-cloning…", or an endpoint named "voice-clone". */
export function isVoiceCloneModel(id: string): boolean {
  return id.includes("voice-cloning") || lastSegment(id) === "voice-clone";
}

/** A MiniMax speech model on Fal, which speaks with a voice id (a saved voice among them). */
export function takesVoiceId(id: string): boolean {
  return id.startsWith("fal-ai/minimax/") && lastSegment(id).startsWith("speech-");
}

function isFalModel(model: ModelRef): model is { provider: "fal"; id: string } {
  return isProviderModelRef(model) && model.provider === "fal";
}

/** Whether the model's voice id is picked from the saved voices: MiniMax's speech models. */
export function usesVoicePicker(model: ModelRef): boolean {
  return (
    toLegacyModelRef(model)?.owner === "minimax" || (isFalModel(model) && takesVoiceId(model.id))
  );
}

/** The MiniMax model that clones voices for the library. */
export function isVoiceCloningModel(model: ModelRef): boolean {
  const legacy = toLegacyModelRef(model);
  if (legacy) return legacy.owner === "minimax" && legacy.name === "voice-cloning";
  return isFalModel(model) && model.id === curatedVoiceCloneModelId;
}

const voiceIdParameter: ModelParameter = { key: VOICE_ID_KEY, label: "Voice", type: "text" };

/**
 * A model's parameters, with the voice id for a MiniMax speech model on Fal:
 * its description nests the voice id inside `voice_setting`, where the
 * converter does not reach, so without it no saved voice could be picked or
 * sent (the run moves it back into `voice_setting`).
 */
export function modelParameters(config: ModelConfig): ModelParameter[] {
  const needsVoiceId =
    isFalModel(config.model) &&
    takesVoiceId(config.model.id) &&
    !config.parameters.some((parameter) => parameter.key === VOICE_ID_KEY);
  return needsVoiceId ? [...config.parameters, voiceIdParameter] : config.parameters;
}
