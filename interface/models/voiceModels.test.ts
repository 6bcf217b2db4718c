import { describe, expect, it, test } from "vitest";
import { audioCatalogue } from "./catalogue/audioCatalogue";
import type { ModelConfig } from "./modelConfig";
import type { ModelRef } from "./modelRef";
import {
  curatedVoiceCloneModelId,
  curatedVoiceSpeechModelIds,
  isVoiceCloneModel,
  isVoiceCloningModel,
  modelParameters,
  takesVoiceId,
  usesVoicePicker,
} from "./voiceModels";

const fal = (id: string): ModelRef => ({ provider: "fal", id });
const replicate = (id: string): ModelRef => ({ provider: "replicate", id });

describe("the voice models by id", () => {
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
    expect(ids.filter(isVoiceCloneModel)).toEqual([curatedVoiceCloneModelId]);
    expect(ids.filter(takesVoiceId)).toEqual(curatedVoiceSpeechModelIds);
  });
});

describe("the voice picker and the cloning model", () => {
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
    ["an imported MiniMax speech model", fal("fal-ai/minimax/speech-2.6-hd"), true, false],
    ["the catalogue's MiniMax voice clone", fal("fal-ai/minimax/voice-clone"), false, true],
    ["MiniMax voice design", fal("fal-ai/minimax/voice-design"), false, false],
    ["MiniMax music", fal("fal-ai/minimax-music/v2"), false, false],
    ["a Replicate model named like a Fal one", replicate("fal-ai/minimax"), false, false],
  ])("%s: picker %s, cloning %s", (_, model, picker, cloning) => {
    expect(usesVoicePicker(model)).toBe(picker);
    expect(isVoiceCloningModel(model)).toBe(cloning);
  });
});

describe("modelParameters", () => {
  const config = (model: ModelRef, keys: string[]): ModelConfig => ({
    id: "x",
    label: "X",
    description: "",
    model,
    outputType: "audio",
    promptKey: "prompt",
    ports: [],
    parameters: keys.map((key) => ({ key, label: key, type: "text" })),
  });
  const keys = (c: ModelConfig) => modelParameters(c).map((p) => p.key);

  it.each<[string, ModelConfig, string[]]>([
    [
      "a Fal MiniMax speech model gains the voice id",
      config(fal("fal-ai/minimax/speech-2.8-hd"), ["speed"]),
      ["speed", "voice_id"],
    ],
    [
      "one that lists it keeps its own",
      config(fal("fal-ai/minimax/speech-2.8-hd"), ["voice_id"]),
      ["voice_id"],
    ],
    [
      "a Replicate MiniMax model is left as described",
      config(replicate("minimax/speech-02-hd"), ["voice_id"]),
      ["voice_id"],
    ],
    [
      "another speech model gains nothing",
      config(fal("fal-ai/elevenlabs/tts/eleven-v3"), ["voice"]),
      ["voice"],
    ],
  ])("%s", (_, c, expected) => {
    expect(keys(c)).toEqual(expected);
  });

  it("gives the configuration's own list when nothing is added", () => {
    const c = config(fal("fal-ai/flux/dev"), ["seed"]);
    expect(modelParameters(c)).toBe(c.parameters);
  });
});
