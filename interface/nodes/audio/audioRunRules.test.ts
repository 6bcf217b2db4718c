import { beforeEach, describe, expect, test, vi } from "vitest";

vi.mock("../../app/invoke", () => ({ invoke: async () => null }));

import { useSettingsStore } from "../../app/settingsStore";
import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { WorkflowNode } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import { audioCatalogue } from "../../models/catalogue/audioCatalogue";
import { dynamicModelConfigCache } from "../../models/modelConfigCache";
import { modelCacheKey } from "../../models/modelRef";
import { createFakeRunServices, settle } from "../../testing/fakeRunServices";
import { changeNodeModel } from "../generation/modelSwitch";
import { runGeneration } from "../generation/runGeneration";
import { audioRunRules, placeVoiceId } from "./audioRunRules";

const CLONE = { provider: "fal", id: "fal-ai/minimax/voice-clone" } as const;
const SPEECH = { provider: "fal", id: "fal-ai/minimax/speech-2.8-hd" } as const;
const AUDIO = "https://fal.media/files/clone.mp3";

function audioNode(data: Record<string, unknown>): WorkflowNode {
  const made = createCanvasNode("AudioNode", { x: 0, y: 0 }, 1, []);
  return { ...made, id: "aud", data: { ...made.data, ...data } } as WorkflowNode;
}

const dataOf = () =>
  useWorkflowStore.getState().nodes.find((n) => n.id === "aud")!.data as Record<string, unknown>;

let fake: ReturnType<typeof createFakeRunServices>;

beforeEach(() => {
  useSettingsStore.setState({ falApiKey: "fal-key" });
  useVoiceLibraryStore.setState({ voices: [], hasLoaded: true });
  fake = createFakeRunServices();
});

function load(data: Record<string, unknown>) {
  useWorkflowStore.getState().loadWorkflow("w", "W", [audioNode(data)], []);
}

async function run(result: unknown) {
  const done = runGeneration("aud", audioRunRules, fake.services);
  await settle();
  const before = { ...dataOf() };
  fake.jobs[0]!.finish(result);
  await done;
  return before;
}

describe("the audio node's run", () => {
  test("a clone run clears the voice at its start and takes the new one, named from the library", async () => {
    useVoiceLibraryStore.setState({
      voices: [{ id: "p1", name: "Anna", voiceId: "v-new", previewUrl: null, createdAt: 1 }],
    });
    load({ model: CLONE, inputs: { prompt: "hello" }, voiceId: "v-old", voiceName: "Old" });
    const atStart = await run({ custom_voice_id: "v-new", audio: { url: AUDIO } });
    expect(atStart).toMatchObject({ runState: "running", voiceId: null, voiceName: null });
    expect(fake.jobs[0]!.endpoint).toBe("fal-ai/minimax/voice-clone");
    expect(dataOf()).toMatchObject({
      runState: "success",
      progress: 1,
      lastOutputUrl: AUDIO,
      voiceId: "v-new",
      voiceName: "Anna",
    });
    expect(fake.saves[0]!.args).toEqual([
      "aud",
      AUDIO,
      "audio",
      { prompt: "hello", modelId: "fal-ai/minimax/voice-clone" },
    ]);
  });

  test("a clone result without a voice id leaves none; a voice not in the library has no name", async () => {
    load({ model: CLONE, inputs: { prompt: "hi" } });
    await run({ audio: { url: AUDIO } });
    expect(dataOf()).toMatchObject({ lastOutputUrl: AUDIO, voiceId: null, voiceName: null });

    load({ model: CLONE, inputs: { prompt: "hi" } });
    fake = createFakeRunServices();
    await run({ voice_id: "v-9", audio: { url: AUDIO } });
    expect(dataOf()).toMatchObject({ voiceId: "v-9", voiceName: null });
  });

  test("another model keeps the voice while running and clears it on success", async () => {
    load({ model: SPEECH, inputs: { prompt: "hi" }, voiceId: "v-1", voiceName: "Anna" });
    const atStart = await run({ voice_id: "ignored", audio: { url: AUDIO } });
    expect(atStart).toMatchObject({ voiceId: "v-1", voiceName: "Anna" });
    expect(dataOf()).toMatchObject({ voiceId: null, voiceName: null });
  });

  test("a failed clone run leaves the voice cleared", async () => {
    load({ model: CLONE, inputs: { prompt: "hi" }, voiceId: "v-1", voiceName: "A" });
    const done = runGeneration("aud", audioRunRules, fake.services);
    await settle();
    fake.jobs[0]!.fail(new Error("boom"));
    await done;
    expect(dataOf()).toMatchObject({ runState: "error", voiceId: null, voiceName: null });
  });

  test("a voice-cloning model in the owner/name form is no clone model", async () => {
    load({
      model: { owner: "minimax", name: "voice-cloning", version: "latest" },
      inputs: { prompt: "hi" },
    });
    // A Replicate reference is refused before any request.
    await runGeneration("aud", audioRunRules, fake.services);
    expect(dataOf()).toMatchObject({ runState: "error" });
    expect(dataOf()).not.toHaveProperty("voiceId");
  });

  test("a model switch clears the voice", () => {
    load({ model: CLONE, inputs: { prompt: "hi" }, voiceId: "v-1", voiceName: "A" });
    changeNodeModel("aud", audioRunRules, "fal:fal-ai/minimax/speech-2.8-turbo");
    expect(dataOf()).toMatchObject({
      model: { provider: "fal", id: "fal-ai/minimax/speech-2.8-turbo" },
      voiceId: null,
      voiceName: null,
    });
  });

  test("a speech model whose configuration has a voice id gets it where it reads it", async () => {
    const speech = audioCatalogue.find((c) => c.id === "minimax-speech-2.8-hd")!;
    const key = modelCacheKey(SPEECH);
    dynamicModelConfigCache.set(key, {
      ...speech,
      parameters: [{ key: "voice_id", label: "Voice Id", type: "text" }],
    });
    try {
      load({ model: SPEECH, inputs: { prompt: "hi", voice_id: "v-7" } });
      await run({ audio: { url: AUDIO } });
      expect(fake.jobs[0]!.input).toEqual({ prompt: "hi", voice_setting: { voice_id: "v-7" } });
    } finally {
      dynamicModelConfigCache.delete(key);
    }
  });
});

// The voice sits in `voice_setting`, as the real MiniMax speech description says.
const speechDocument = Object.values(
  import.meta.glob<unknown>(
    "../../../tests/fixtures/real-services/fal-openapi/fal-ai__minimax__speech-2.6-hd.json",
    { eager: true, import: "default" },
  ),
)[0] as { components: { schemas: Record<string, { properties: Record<string, unknown> }> } };

describe("placeVoiceId", () => {
  const speech = audioCatalogue.find((c) => c.id === "minimax-speech-2.8-hd")!;
  const clone = audioCatalogue.find((c) => c.id === "minimax-voice-clone")!;

  test("the real description reads the voice under voice_setting only", () => {
    const schemas = speechDocument.components.schemas;
    expect(Object.keys(schemas.MinimaxSpeech26HdInput!.properties)).not.toContain("voice_id");
    expect(schemas.MinimaxSpeech26HdInput!.properties).toHaveProperty("voice_setting");
    expect(schemas.VoiceSetting!.properties).toHaveProperty("voice_id");
  });

  test.each<[string, Record<string, unknown>, typeof speech | undefined, Record<string, unknown>]>([
    [
      "moved",
      { prompt: "p", voice_id: "v" },
      speech,
      { prompt: "p", voice_setting: { voice_id: "v" } },
    ],
    [
      "joined with other settings",
      { voice_id: "v", voice_setting: { speed: 1.2, voice_id: "old" } },
      speech,
      { voice_setting: { speed: 1.2, voice_id: "v" } },
    ],
    ["an empty pick is dropped", { prompt: "p", voice_id: "" }, speech, { prompt: "p" }],
    ["other models untouched", { voice_id: "v" }, clone, { voice_id: "v" }],
    ["no configuration untouched", { voice_id: "v" }, undefined, { voice_id: "v" }],
    ["no pick untouched", { prompt: "p" }, speech, { prompt: "p" }],
  ])("%s", (_name, input, config, expected) => {
    expect(placeVoiceId(input as never, config)).toEqual(expected);
  });
});
