import { describe, expect, test } from "vitest";
import { lookupModelConfig } from "../../models/lookupModelConfig";
import type { ModelConfig } from "../../models/modelConfig";
import { modelRefId } from "../../models/modelRef";
import { presetsByNodeKind, findPreset } from "../../models/presets";
import type { UpstreamValue } from "./collectUpstreamInputs";
import { mediaNodeEndpoint, videoNodeEndpoint } from "./runEndpoint";
import { placeVoiceId } from "../audio/audioRunRules";
import { buildRunInput, gatherMediaValues, modelInputKeys, textKeysOf } from "./runInput";

const wired = (url: string, sourceKind = "ImageNode"): UpstreamValue => ({
  url,
  signature: null,
  sourceKind,
});

const config = (overrides: Partial<ModelConfig>): ModelConfig => ({
  id: "m",
  label: "M",
  description: "",
  model: { provider: "fal", id: "fal-ai/m" },
  outputType: "image",
  promptKey: "prompt",
  ports: [],
  parameters: [],
  ...overrides,
});

const kling = lookupModelConfig({
  provider: "fal",
  id: "fal-ai/kling-video/o3/standard/text-to-video",
})!;
const nanoBanana = lookupModelConfig({ provider: "fal", id: "fal-ai/nano-banana-pro" })!;
const grok = lookupModelConfig({ provider: "fal", id: "xai/grok-imagine-image" })!;
const tts = lookupModelConfig({ provider: "fal", id: "fal-ai/elevenlabs/tts/eleven-v3" })!;

describe("gatherMediaValues", () => {
  const upload = async (value: UpstreamValue) => `https://cdn/${value.url.split("/").at(-1)}`;

  test.each([
    [
      "two edges into a list port give both URLs in edge order",
      nanoBanana,
      { image_urls: [wired("/d/a.png"), wired("https://x/b.png")] },
      { image_urls: ["https://cdn/a.png", "https://cdn/b.png"] },
    ],
    [
      "a single port takes the first edge's value only",
      grok,
      { image_url: [wired("/d/a.png"), wired("/d/b.png")] },
      { image_url: "https://cdn/a.png" },
    ],
    [
      'a key "image" goes under the only media port',
      grok,
      { image: [wired("/d/a.png")] },
      { image_url: "https://cdn/a.png" },
    ],
    [
      "text ports are no media",
      kling,
      { prompt: [wired("a cat", "TextNode")], video_url: [wired("/d/v.mp4", "VideoNode")] },
      { video_url: "https://cdn/v.mp4" },
    ],
    [
      "a key no port takes keeps its own name",
      kling,
      { reference: [wired("/d/r.png")] },
      { reference: "https://cdn/r.png" },
    ],
    [
      "without a configuration, all but prompt is media",
      undefined,
      { prompt: [wired("p", "TextNode")], image: [wired("/d/i.png")] },
      { image: "https://cdn/i.png" },
    ],
    [
      "a later port with the same request key replaces an earlier one",
      grok,
      { image: [wired("/d/1.png")], img: [wired("/d/2.png")] },
      { image_url: "https://cdn/2.png" },
    ],
  ])("%s", async (_name, cfg, byPort, expected) => {
    expect(await gatherMediaValues(byPort, cfg, upload)).toEqual(expected);
  });

  test("the values of one port are prepared together, the ports one after another", async () => {
    const started: string[] = [];
    const pending: (() => void)[] = [];
    const prepare = (value: UpstreamValue) =>
      new Promise<string>((resolve) => {
        started.push(value.url);
        pending.push(() => resolve(value.url));
      });
    const gathering = gatherMediaValues(
      { image_urls: [wired("a"), wired("b")], video_url: [wired("v")] },
      config({
        ports: [
          { key: "image_urls", label: "", type: "image", array: true },
          { key: "video_url", label: "", type: "video" },
        ],
      }),
      prepare,
    );
    await Promise.resolve();
    expect(started).toEqual(["a", "b"]);
    pending.splice(0).forEach((resolve) => resolve());
    await new Promise((r) => setTimeout(r, 0));
    expect(started).toEqual(["a", "b", "v"]);
    pending.splice(0).forEach((resolve) => resolve());
    expect(await gathering).toEqual({ image_urls: ["a", "b"], video_url: "v" });
  });
});

describe("buildRunInput", () => {
  const preset = (cfg: ModelConfig, kind: keyof typeof presetsByNodeKind) =>
    findPreset(presetsByNodeKind[kind], cfg.model);

  test("only the model's own inputs go, with the prompt under its key and the wired values", () => {
    const input = buildRunInput({
      config: kling,
      preset: preset(kling, "VideoNode"),
      inputs: { prompt: " typed ", duration: "10", resolution: "1080p", image_size: "square" },
      prompt: "linked",
      byPort: {},
      media: { image_url: "https://cdn/i.png" },
    });
    // resolution and image_size belong to other models.
    expect(input).toEqual({ prompt: "linked", duration: "10", image_url: "https://cdn/i.png" });
  });

  test('a model whose prompt key is not "prompt" gets the prompt there, not the stored prompt', () => {
    const input = buildRunInput({
      config: tts,
      preset: preset(tts, "AudioNode"),
      inputs: { prompt: "hello", voice: "Aria", duration: "5" },
      prompt: "hello",
      byPort: {},
      media: {},
    });
    expect(input).toEqual({ text: "hello", voice: "Aria" });
  });

  test("other text ports take the first text wired into them, a list port all; media replace stored values", () => {
    const cfg = config({
      ports: [
        { key: "prompt", label: "", type: "text" },
        { key: "system_prompt", label: "", type: "text" },
        { key: "negative_prompt", label: "", type: "text", array: true },
        { key: "image_url", label: "", type: "image" },
      ],
      parameters: [{ key: "temperature", label: "", type: "number" }],
    });
    const input = buildRunInput({
      config: cfg,
      preset: undefined,
      inputs: { prompt: "p", temperature: 0.2, image_url: "stale" },
      prompt: "p",
      byPort: {
        prompt: [wired("p", "TextNode")],
        system_prompt: [wired("be brief", "TextNode"), wired("second", "TextNode")],
        negative_prompt: [wired("blur", "TextNode"), wired("noise", "TextNode")],
      },
      media: { image_url: "https://cdn/new.png" },
    });
    expect(input).toEqual({
      prompt: "p",
      system_prompt: "be brief",
      negative_prompt: ["blur", "noise"],
      temperature: 0.2,
      image_url: "https://cdn/new.png",
    });
  });

  test("without a configuration only the prompt and the wired values go", () => {
    expect(
      buildRunInput({
        config: undefined,
        preset: undefined,
        inputs: { prompt: "  a cat ", duration: "5", seed: 3 },
        prompt: "a cat",
        byPort: {},
        media: { image: "https://cdn/i.png" },
      }),
    ).toEqual({ prompt: "a cat", image: "https://cdn/i.png" });
  });

  test("a saved voice picked for a curated MiniMax speech model goes in its voice setting", () => {
    const speech = lookupModelConfig({ provider: "fal", id: "fal-ai/minimax/speech-2.8-hd" })!;
    const input = buildRunInput({
      config: speech,
      preset: preset(speech, "AudioNode"),
      inputs: { prompt: "hello", voice_id: "Narrator01", voice: "Aria" },
      prompt: "hello",
      byPort: {},
      media: {},
      afterWiredValues: placeVoiceId,
    });
    expect(input).toEqual({ prompt: "hello", voice_setting: { voice_id: "Narrator01" } });
  });

  test("a node kind adds its fields before the wired values and reshapes after", () => {
    const cfg = config({
      ports: [
        { key: "prompt", label: "", type: "text" },
        { key: "model", label: "", type: "text" },
        { key: "image_url", label: "", type: "image" },
      ],
    });
    const seen: unknown[] = [];
    const input = buildRunInput({
      config: cfg,
      preset: undefined,
      inputs: { prompt: "p" },
      prompt: "p",
      byPort: { model: [wired("wired model", "TextNode")] },
      media: { image_url: "https://cdn/i.png" },
      beforeWiredValues: (current) => ({ ...current, model: "router", reasoning: true }),
      afterWiredValues: (current) => {
        seen.push({ ...current });
        const { image_url, ...rest } = current;
        return { ...rest, image_urls: [image_url] };
      },
    });
    expect(seen).toEqual([
      { prompt: "p", model: "wired model", reasoning: true, image_url: "https://cdn/i.png" },
    ]);
    expect(input).toEqual({
      prompt: "p",
      model: "wired model",
      reasoning: true,
      image_urls: ["https://cdn/i.png"],
    });
  });

  test("the keys of a model: ports, parameters, size and preset defaults", () => {
    const cfg = config({
      ports: [{ key: "prompt", label: "", type: "text" }],
      parameters: [{ key: "seed", label: "", type: "number" }],
      size: {
        label: "Size",
        options: [{ value: "s", label: "S", group: "", patch: { image_size: "x" } }],
      },
    });
    expect([
      ...modelInputKeys(cfg, { label: "", model: cfg.model, defaults: { style: "v" } }),
    ]).toEqual(["prompt", "seed", "image_size", "style"]);
    expect(textKeysOf(undefined)).toEqual(["prompt"]);
    expect(textKeysOf(kling)).toEqual(["prompt"]);
  });
});

describe("endpoint choice", () => {
  const modelEndpoint = "fal-ai/kling-video/o3/standard/text-to-video";
  test.each([
    [
      "image: nothing wired, the model's id",
      mediaNodeEndpoint,
      nanoBanana,
      {},
      "fal-ai/nano-banana-pro",
    ],
    [
      "image: an image wired, the edit endpoint",
      mediaNodeEndpoint,
      nanoBanana,
      { image_urls: ["u"] },
      "fal-ai/nano-banana-pro/edit",
    ],
    [
      "audio: no edit endpoint, the model's id",
      mediaNodeEndpoint,
      tts,
      { audio_url: "u" },
      "fal-ai/elevenlabs/tts/eleven-v3",
    ],
    [
      "video: a video under video_url wins over other media",
      videoNodeEndpoint,
      kling,
      { image_url: "i", video_url: "v" },
      "fal-ai/kling-video/o3/standard/video-to-video/edit",
    ],
    [
      "video: an image only, the edit endpoint",
      videoNodeEndpoint,
      kling,
      { image_url: "i" },
      "fal-ai/kling-video/o3/standard/image-to-video",
    ],
    ["video: nothing wired, the model's id", videoNodeEndpoint, kling, {}, modelEndpoint],
    [
      "video: no configuration, the model's id",
      videoNodeEndpoint,
      undefined,
      { video_url: "v" },
      modelEndpoint,
    ],
  ])("%s", (_name, choose, cfg, media, expected) => {
    const own = cfg ? modelRefId(cfg.model) : modelEndpoint;
    expect(choose({ config: cfg, modelEndpoint: own, media })).toBe(expected);
  });
});
