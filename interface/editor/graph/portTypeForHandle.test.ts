import { afterEach, describe, expect, it } from "vitest";
import { dynamicModelConfigCache } from "../../models/modelConfigCache";
import type { ModelConfig } from "../../models/modelConfig";
import { portKeyOfHandle, portTypeForHandle } from "./portTypeForHandle";

const nanoBanana = { provider: "fal", id: "fal-ai/nano-banana-pro" } as const;
const ttsV3 = { provider: "fal", id: "fal-ai/elevenlabs/tts/eleven-v3" } as const;
const imported = { provider: "fal", id: "acme/imported-model" } as const;

afterEach(() => {
  dynamicModelConfigCache.clear();
});

describe("portKeyOfHandle", () => {
  it.each([
    ["port:prompt", "prompt"],
    ["port:", null],
    ["refs", null],
    ["", null],
    [null, null],
    [undefined, null],
  ])("%s gives %s", (handle, key) => {
    expect(portKeyOfHandle(handle)).toBe(key);
  });
});

describe("portTypeForHandle", () => {
  it.each([
    ["no handle", { kind: "ImageNode", model: nanoBanana }, null, null],
    ["the legacy handle", { kind: "ImageNode", model: nanoBanana }, "refs", null],
    ["an empty key", { kind: "ImageNode", model: nanoBanana }, "port:", null],
    ["a model port", { kind: "ImageNode", model: nanoBanana }, "port:image_urls", "image"],
    ["a key the model lacks", { kind: "AudioNode", model: ttsV3 }, "port:prompt", "text"],
    ["a key nothing classifies", { kind: "ImageNode", model: nanoBanana }, "port:mask", null],
    ["a node without a model", { kind: "MediaUploadNode" }, "port:input_images", "images"],
    [
      "an unknown model",
      { kind: "ImageNode", model: { provider: "fal", id: "x/y" } },
      "port:video_url",
      "video",
    ],
    ["a malformed model", { kind: "ImageNode", model: "fal:x" }, "port:audio_url", "audio"],
  ] as const)("%s", (_case, data, handle, type) => {
    expect(portTypeForHandle(data, handle)).toBe(type);
  });

  it("prefers the model's declared type over the key's guess", () => {
    const config: ModelConfig = {
      id: "imported",
      label: "Imported",
      description: "",
      model: imported,
      outputType: "image",
      promptKey: "prompt",
      // The key reads as text, the model says image.
      ports: [{ key: "prompt_image", label: "Guide", type: "image" }],
      parameters: [],
    };
    dynamicModelConfigCache.set("fal:acme/imported-model", config);
    expect(portTypeForHandle({ kind: "ImageNode", model: imported }, "port:prompt_image")).toBe(
      "image",
    );
    expect(portTypeForHandle({ kind: "ImageNode" }, "port:prompt_image")).toBe("text");
  });
});
