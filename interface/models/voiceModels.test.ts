import { describe, expect, it } from "vitest";
import { audioCatalogue } from "./catalogue/audioCatalogue";
import type { ModelRef } from "./modelRef";
import {
  curatedVoiceCloneModelId,
  curatedVoiceSpeechModelIds,
  isVoiceCloningModel,
  usesVoicePicker,
} from "./voiceModels";

const fal = (id: string): ModelRef => ({ provider: "fal", id });
const replicate = (id: string): ModelRef => ({ provider: "replicate", id });

describe("the voice models", () => {
  it.each<[string, ModelRef, boolean, boolean]>([
    ["a Replicate MiniMax speech model", replicate("minimax/speech-02-hd"), true, false],
    ["the Replicate voice cloning model", replicate("minimax/voice-cloning"), true, true],
    [
      "an older import of it",
      { owner: "minimax", name: "voice-cloning", version: "abc" },
      true,
      true,
    ],
    ["another Replicate owner", replicate("someone/voice-cloning"), false, false],
    ["the catalogue's MiniMax speech HD", fal("fal-ai/minimax/speech-2.8-hd"), true, false],
    ["the catalogue's MiniMax speech turbo", fal("fal-ai/minimax/speech-2.8-turbo"), true, false],
    ["the catalogue's MiniMax voice clone", fal("fal-ai/minimax/voice-clone"), false, true],
    ["MiniMax voice design", fal("fal-ai/minimax/voice-design"), false, false],
    ["MiniMax music", fal("fal-ai/minimax-music/v2"), false, false],
    ["a Fal model outside the catalogue", fal("fal-ai/minimax/speech-2.6-hd"), false, false],
    ["a Replicate model named like a Fal one", replicate("fal-ai/minimax"), false, false],
  ])("%s: picker %s, cloning %s", (_, model, picker, cloning) => {
    expect(usesVoicePicker(model)).toBe(picker);
    expect(isVoiceCloningModel(model)).toBe(cloning);
  });

  it("names models the audio catalogue holds", () => {
    const ids = audioCatalogue.map((entry) => (entry.model as { id: string }).id);
    for (const id of [...curatedVoiceSpeechModelIds, curatedVoiceCloneModelId]) {
      expect(ids).toContain(id);
    }
  });
});
