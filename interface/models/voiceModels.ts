import { isProviderModelRef, toLegacyModelRef, type ModelRef } from "./modelRef";

/** The parameter a saved voice fills. */
export const VOICE_ID_KEY = "voice_id";

// The catalogue's MiniMax models on Fal. Their references have no owner, so
// the owner rule below misses them: the speech models take a voice id, the
// clone model makes one.
export const curatedVoiceSpeechModelIds: readonly string[] = [
  "fal-ai/minimax/speech-2.8-hd",
  "fal-ai/minimax/speech-2.8-turbo",
];
export const curatedVoiceCloneModelId = "fal-ai/minimax/voice-clone";

function isFalModel(model: ModelRef, ids: readonly string[]): boolean {
  return isProviderModelRef(model) && model.provider === "fal" && ids.includes(model.id);
}

/** Whether the model's voice id is picked from the saved voices: MiniMax's speech models. */
export function usesVoicePicker(model: ModelRef): boolean {
  return (
    toLegacyModelRef(model)?.owner === "minimax" || isFalModel(model, curatedVoiceSpeechModelIds)
  );
}

/** The MiniMax model that clones voices for the library. */
export function isVoiceCloningModel(model: ModelRef): boolean {
  const legacy = toLegacyModelRef(model);
  if (legacy) return legacy.owner === "minimax" && legacy.name === "voice-cloning";
  return isFalModel(model, [curatedVoiceCloneModelId]);
}
