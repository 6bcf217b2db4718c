import { describe, expect, test } from "vitest";
import { audioCatalogue } from "./catalogue/audioCatalogue";
import { isVoiceCloneModel, takesVoiceId } from "./voiceModels";

describe("the voice models", () => {
  test.each([
    ["fal-ai/minimax/voice-clone", true, false],
    ["fal-ai/minimax/voice-cloning", true, false],
    ["someone/voice-cloning-v2", true, false],
    ["fal-ai/minimax/speech-2.8-hd", false, true],
    ["fal-ai/minimax/speech-2.8-turbo", false, true],
    ["fal-ai/minimax/preview/speech-2.5-hd", false, true],
    ["fal-ai/minimax/voice-design", false, false],
    ["fal-ai/minimax/voice-clone/preview", false, false],
    ["fal-ai/minimax-music/v2", false, false],
    ["fal-ai/elevenlabs/tts/eleven-v3", false, false],
    ["fal-ai/other/speech-1", false, false],
    ["", false, false],
  ])("%s: clones %s, takes a voice id %s", (id, clones, speaks) => {
    expect(isVoiceCloneModel(id)).toBe(clones);
    expect(takesVoiceId(id)).toBe(speaks);
  });

  test("the curated catalogue has one clone model and two speech models", () => {
    const ids = audioCatalogue.map((config) => config.model).map((m) => ("id" in m ? m.id : ""));
    expect(ids.filter(isVoiceCloneModel)).toEqual(["fal-ai/minimax/voice-clone"]);
    expect(ids.filter(takesVoiceId)).toEqual([
      "fal-ai/minimax/speech-2.8-hd",
      "fal-ai/minimax/speech-2.8-turbo",
    ]);
  });
});
