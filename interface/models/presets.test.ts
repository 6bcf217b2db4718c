import { describe, expect, it } from "vitest";
import { modelCatalogue } from "./catalogue/modelCatalogue";
import { textCatalogue } from "./catalogue/textCatalogue";
import { videoCatalogue } from "./catalogue/videoCatalogue";
import type { ModelPreset } from "./modelConfig";
import { modelRefId, sameModelRef, type ModelRef } from "./modelRef";
import { generationNodeKinds } from "./nodeKinds";
import { defaultModelByNodeKind, findPreset, presetsByNodeKind, toPreset } from "./presets";

describe("presets by node kind", () => {
  it.each([
    ["ImageNode", "fal-ai/nano-banana-pro", 6],
    ["VideoNode", "fal-ai/kling-video/o3/standard/text-to-video", 6],
    ["TextNode", "google/gemini-3-pro-preview", 9],
    ["AudioNode", "fal-ai/minimax/speech-2.8-hd", 11],
  ] as const)("%s starts with %s and offers %i models", (kind, modelId, count) => {
    expect(defaultModelByNodeKind[kind]).toEqual({ provider: "fal", id: modelId });
    expect(presetsByNodeKind[kind]).toHaveLength(count);
    expect(presetsByNodeKind[kind][0]?.model).toBe(defaultModelByNodeKind[kind]);
  });

  it("lists every curated model once, its default in its own kind's catalogue", () => {
    const listed = generationNodeKinds.flatMap((kind) => presetsByNodeKind[kind]);
    expect(listed.map((p) => p.model)).toEqual(modelCatalogue.map((e) => e.model));
    for (const kind of generationNodeKinds) {
      expect(findPreset(presetsByNodeKind[kind], defaultModelByNodeKind[kind])).toBeDefined();
    }
  });

  it("reduces an entry to what the model menu needs", () => {
    const video = videoCatalogue[0]!;
    expect(toPreset(video)).toEqual({
      label: "Kling 3.0 Standard",
      model: video.model,
      size: undefined,
      previewAspectRatioKey: "aspect_ratio",
    });
    const text = textCatalogue[0]!;
    expect(toPreset(text).size).toBe(text.size);
    expect(toPreset(text).defaults).toBeUndefined();
  });
});

describe("findPreset", () => {
  const preset = (id: string, version?: string): ModelPreset => ({
    label: version ? `${id}@${version}` : id,
    model:
      version === undefined
        ? { provider: "replicate", id }
        : { provider: "replicate", id, version },
  });
  const list = [preset("a/b", "v1"), preset("a/b", "v2"), preset("a/b"), preset("c/d", "v1")];

  it.each<[ModelRef, string | undefined]>([
    [{ provider: "replicate", id: "a/b", version: "v2" }, "a/b@v2"],
    [{ owner: "a", name: "b", version: "v2" }, "a/b@v2"],
    [{ provider: "replicate", id: "a/b", version: "latest" }, "a/b"],
    [{ provider: "replicate", id: "a/b", version: "v9" }, "a/b@v1"],
    [{ provider: "replicate", id: "c/d" }, "c/d@v1"],
    [{ provider: "fal", id: "a/b" }, undefined],
    [{ provider: "replicate", id: "e/f" }, undefined],
  ])("%o finds %s", (ref, label) => {
    expect(findPreset(list, ref)?.label).toBe(label);
  });

  it("also searches configurations", () => {
    const ref: ModelRef = { provider: "fal", id: "fal-ai/veo3.1" };
    const found = findPreset(modelCatalogue, ref);
    expect(found?.id).toBe("veo-3.1");
    expect(sameModelRef(found!.model, ref)).toBe(true);
    expect(modelRefId(found!.model)).toBe("fal-ai/veo3.1");
  });
});
