import { toLegacyModelRef, type ModelRef } from "../../models/modelRef";

/** MiniMax's Replicate models, whose voice id a saved voice can fill. */
export function isVoiceModel(model: ModelRef): boolean {
  return toLegacyModelRef(model)?.owner === "minimax";
}

/** The MiniMax model that clones voices for the library. */
export function isVoiceCloningModel(model: ModelRef): boolean {
  const legacy = toLegacyModelRef(model);
  return legacy?.owner === "minimax" && legacy.name === "voice-cloning";
}

/** The parameter the voice picker fills for a voice model. */
export const VOICE_ID_KEY = "voice_id";
