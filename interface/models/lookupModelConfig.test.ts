import { afterEach, describe, expect, it } from "vitest";
import { imageCatalogue } from "./catalogue/imageCatalogue";
import { textCatalogue } from "./catalogue/textCatalogue";
import { foldPortKey, lookupModelConfig } from "./lookupModelConfig";
import type { ModelConfig, ModelPort } from "./modelConfig";
import { dynamicModelConfigCache } from "./modelConfigCache";
import type { ModelRef } from "./modelRef";

function imported(
  model: ModelRef,
  ports: ModelPort[],
  extra: Partial<ModelConfig> = {},
): ModelConfig {
  return {
    id: "imported",
    label: "Imported label",
    description: "from the schema",
    model,
    outputType: "image",
    promptKey: "input_text",
    ports,
    parameters: [{ key: "seed", label: "Seed", type: "number" }],
    ...extra,
  };
}

const port = (key: string, type: ModelPort["type"] = "image"): ModelPort => ({
  key,
  label: key,
  type,
});

afterEach(() => {
  dynamicModelConfigCache.clear();
});

describe("foldPortKey", () => {
  it.each([
    ["image_urls", "image_url"],
    ["IMAGE_URLS", "IMAGE_URL"],
    ["video_Uris", "video_Uri"],
    ["mask_paths", "mask_path"],
    ["image_url", "image_url"],
    ["urls", "urls"],
    ["image_urls_extra", "image_urls_extra"],
  ])("%s folds to %s", (key, folded) => {
    expect(foldPortKey(key)).toBe(folded);
  });
});

describe("lookupModelConfig", () => {
  const nanoBananaPro = imageCatalogue[0]!;

  it("gives the curated entry itself when nothing is imported", () => {
    expect(lookupModelConfig({ provider: "fal", id: "fal-ai/nano-banana-pro" })).toBe(
      nanoBananaPro,
    );
    // The version does not matter for the curated side.
    expect(lookupModelConfig({ provider: "fal", id: "fal-ai/nano-banana-pro", version: "2" })).toBe(
      nanoBananaPro,
    );
  });

  it("keeps the curated ports and edit endpoint and takes the rest from the import", () => {
    const ref: ModelRef = { provider: "fal", id: "fal-ai/nano-banana-pro" };
    const third = port("mask_url");
    const config = imported(ref, [port("prompt", "text"), port("image_url"), third], {
      editEndpoint: "somewhere/else",
    });
    dynamicModelConfigCache.set("fal:fal-ai/nano-banana-pro", config);

    const merged = lookupModelConfig(ref)!;
    expect(merged.ports.map((p) => p.key)).toEqual(["prompt", "image_urls", "mask_url"]);
    expect(merged.ports[1]).toEqual(nanoBananaPro.ports[1]);
    expect(merged.editEndpoint).toBe("fal-ai/nano-banana-pro/edit");
    expect(merged.label).toBe("Imported label");
    expect(merged.promptKey).toBe("input_text");
    expect(merged.parameters).toBe(config.parameters);
    // Neither side is changed by the merge.
    expect(config.ports).toHaveLength(3);
    expect(config.editEndpoint).toBe("somewhere/else");
    expect(nanoBananaPro.ports).toHaveLength(2);
  });

  it("compares folded keys case-sensitively", () => {
    const ref: ModelRef = { provider: "fal", id: "fal-ai/nano-banana" };
    dynamicModelConfigCache.set(
      "fal:fal-ai/nano-banana",
      imported(ref, [port("IMAGE_URLS"), port("image_url")]),
    );
    expect(lookupModelConfig(ref)!.ports.map((p) => p.key)).toEqual([
      "prompt",
      "image_urls",
      "IMAGE_URLS",
    ]);
  });

  it("drops an imported edit endpoint when the curated entry has none", () => {
    const gemini = textCatalogue[0]!;
    dynamicModelConfigCache.set(
      "fal:google/gemini-3-pro-preview",
      imported(gemini.model, [port("prompt", "text")], { editEndpoint: "x/edit" }),
    );
    const merged = lookupModelConfig(gemini.model)!;
    expect("editEndpoint" in merged).toBe(false);
    expect(merged.ports).toEqual(gemini.ports);
  });

  it("keeps the curated routing keys of a text model over the import's", () => {
    const gemini = textCatalogue[0]!;
    dynamicModelConfigCache.set(
      "fal:google/gemini-3-pro-preview",
      imported(gemini.model, [port("prompt", "text")], {
        outputType: "text",
        routerModel: "other/model",
        visionEndpoint: "other/vision",
        previewAspectRatioKey: "aspect",
      }),
    );
    const merged = lookupModelConfig(gemini.model)!;
    expect(merged.routerModel).toBe("google/gemini-3-pro-preview");
    expect(merged.visionEndpoint).toBe(gemini.visionEndpoint);
    expect(merged.videoEndpoint).toBe(gemini.videoEndpoint);
    expect(merged.audioEndpoint).toBe(gemini.audioEndpoint);
    expect(merged.size).toBe(gemini.size);
    expect("previewAspectRatioKey" in merged).toBe(false);
    expect(merged.parameters).toEqual([{ key: "seed", label: "Seed", type: "number" }]);
  });

  it("gives an import without curated entry as it is", () => {
    const ref: ModelRef = { provider: "fal", id: "fal-ai/flux/dev" };
    const config = imported(ref, [port("prompt", "text")]);
    dynamicModelConfigCache.set("fal:fal-ai/flux/dev", config);
    expect(lookupModelConfig(ref)).toBe(config);
  });

  it("finds a Replicate import stored under owner/name", () => {
    const config = imported({ owner: "a", name: "b", version: "v1" }, [port("prompt", "text")]);
    dynamicModelConfigCache.set("a/b", config);
    expect(lookupModelConfig({ provider: "replicate", id: "a/b" })).toBe(config);
    expect(lookupModelConfig({ owner: "a", name: "b", version: "v9" })).toBe(config);
    expect(lookupModelConfig({ provider: "replicate", id: "a/b/c" })).toBe(config);
  });

  it("prefers the entry under the versioned cache key", () => {
    const exact = imported({ provider: "replicate", id: "a/b", version: "v1" }, []);
    dynamicModelConfigCache.set("a/b", imported({ provider: "replicate", id: "a/b" }, []));
    dynamicModelConfigCache.set("replicate:a/b:v1", exact);
    expect(lookupModelConfig({ provider: "replicate", id: "a/b", version: "v1" })).toBe(exact);
  });

  it.each<ModelRef>([
    { provider: "fal", id: "fal-ai/unknown" },
    { provider: "replicate", id: "a/b" },
    { provider: "replicate", id: "nobody" },
  ])("knows nothing of %o", (ref) => {
    expect(lookupModelConfig(ref)).toBeUndefined();
  });

  it("does not take a Fal import for a Replicate model of the same id", () => {
    dynamicModelConfigCache.set("fal:a/b", imported({ provider: "fal", id: "a/b" }, []));
    expect(lookupModelConfig({ provider: "replicate", id: "a/b" })).toBeUndefined();
  });
});
