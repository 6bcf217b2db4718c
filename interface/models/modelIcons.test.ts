import { describe, expect, it } from "vitest";
import { modelCatalogue } from "./catalogue/modelCatalogue";
import type { ModelRef } from "./modelRef";
import { modelIconFor, modelIconTable } from "./modelIcons";

describe("modelIconFor", () => {
  it.each<[ModelRef, string, boolean]>([
    [{ provider: "fal", id: "xai/grok-imagine-image" }, "grok.svg", true],
    [{ provider: "fal", id: "google/gemini-3-pro-preview" }, "gemini-color.svg", false],
    [{ provider: "fal", id: "fal-ai/minimax/speech-2.8-hd" }, "minimax-color.svg", false],
    [{ provider: "fal", id: "fal-ai/sora-2/text-to-video" }, "openai.svg", true],
    [{ provider: "fal", id: "fal-ai/some-new-model" }, "fal-color.svg", false],
    [{ provider: "fal", id: "black-forest-labs/FLUX.1-dev" }, "flux.svg", true],
    [{ owner: "stability-ai", name: "sdxl", version: "v1" }, "stability-color.svg", false],
  ])("%o gives %s", (ref, file, mono) => {
    expect(modelIconFor(ref)).toEqual({ url: `/models-icons/${file}`, mono });
  });

  it("gives no icon for a model no row names", () => {
    expect(modelIconFor({ provider: "replicate", id: "someone/something" })).toBeUndefined();
  });

  it("has an icon for every curated model", () => {
    for (const entry of modelCatalogue) expect(modelIconFor(entry.model), entry.id).toBeDefined();
  });
});

describe("modelIconTable", () => {
  it("has 34 lower-case rows over the 25 icon files that the build copies", async () => {
    expect(modelIconTable).toHaveLength(34);
    for (const row of modelIconTable) expect(row.substring).toBe(row.substring.toLowerCase());
    // A computed specifier: the copy script is plain JavaScript without types.
    const script = "../tools/copyModelIcons.mjs";
    const { MODEL_ICON_FILES } = (await import(/* @vite-ignore */ script)) as {
      MODEL_ICON_FILES: string[];
    };
    const files = [...new Set(modelIconTable.map((row) => row.file))];
    expect(files).toHaveLength(25);
    expect([...files].sort()).toEqual([...MODEL_ICON_FILES].sort());
  });
});
