import { describe, expect, it } from "vitest";
import { modelRefId, modelRefProvider, modelRefVersion } from "../modelRef";
import { audioCatalogue } from "./audioCatalogue";
import { imageCatalogue } from "./imageCatalogue";
import { modelCatalogue } from "./modelCatalogue";
import { textCatalogue } from "./textCatalogue";
import { videoCatalogue } from "./videoCatalogue";

const kinds = [
  { outputType: "image", catalogue: imageCatalogue, count: 6 },
  { outputType: "video", catalogue: videoCatalogue, count: 6 },
  { outputType: "text", catalogue: textCatalogue, count: 9 },
  { outputType: "audio", catalogue: audioCatalogue, count: 11 },
] as const;

describe("curated catalogue", () => {
  it("is the four kinds in order, 32 entries", () => {
    expect(modelCatalogue).toEqual(kinds.flatMap((kind) => kind.catalogue));
    expect(modelCatalogue).toHaveLength(32);
  });

  it.each(kinds)("has $count $outputType entries of that output type", (kind) => {
    expect(kind.catalogue).toHaveLength(kind.count);
    for (const entry of kind.catalogue) expect(entry.outputType).toBe(kind.outputType);
  });

  it("names each entry and each model once, all Fal without a version", () => {
    expect(new Set(modelCatalogue.map((e) => e.id)).size).toBe(32);
    expect(new Set(modelCatalogue.map((e) => e.model)).size).toBe(32);
    for (const entry of modelCatalogue) {
      expect(modelRefProvider(entry.model)).toBe("fal");
      expect(modelRefVersion(entry.model)).toBeUndefined();
    }
  });

  it("has distinct port and parameter keys per entry, none of them required", () => {
    for (const entry of modelCatalogue) {
      const portKeys = entry.ports.map((p) => p.key);
      expect(new Set(portKeys).size, entry.id).toBe(portKeys.length);
      const parameterKeys = entry.parameters.map((p) => p.key);
      expect(new Set(parameterKeys).size, entry.id).toBe(parameterKeys.length);
      expect(
        entry.ports.some((p) => p.required === true),
        entry.id,
      ).toBe(false);
    }
  });

  it("starts with the prompt port, except for the audio-only models", () => {
    const audioOnly = modelCatalogue
      .filter((e) => e.ports[0]?.key !== e.promptKey)
      .map((e) => e.id);
    expect(audioOnly).toEqual(["elevenlabs-voice-changer", "elevenlabs-audio-isolation"]);
  });

  it("gives enum defaults that are among their options", () => {
    for (const entry of modelCatalogue) {
      for (const parameter of entry.parameters.filter((p) => p.type === "enum")) {
        const values = parameter.options?.map((o) => o.value);
        expect(values, `${entry.id} ${parameter.key}`).toContain(parameter.defaultValue);
      }
    }
  });

  it("routes text models by their own name", () => {
    for (const entry of textCatalogue) {
      expect(entry.routerModel).toBe(modelRefId(entry.model));
      expect(entry.size?.options).toEqual([
        { value: "auto", label: "Auto", group: "AUTO", patch: {} },
      ]);
    }
  });

  it("holds a few values as given", () => {
    const byId = new Map(modelCatalogue.map((e) => [e.id, e]));
    expect(byId.get("grok-imagine-image")?.ports[1]).toEqual({
      key: "image_url",
      label: "Images",
      type: "image",
    });
    const kling = byId.get("kling-3.0-standard")!;
    const duration = kling.parameters[0]!;
    expect(duration.options).toHaveLength(13);
    expect(duration.options?.[12]).toEqual({ value: "15", label: "15s" });
    const sora = byId.get("sora-2-pro")!;
    expect(sora.parameters.map((p) => p.key)).toEqual(["duration", "aspect_ratio", "resolution"]);
    expect(sora.parameters[0]?.defaultValue).toBe(4);
    expect(sora.ports.map((p) => p.key)).toEqual(["prompt", "image_url"]);
    expect(byId.get("veo-3.1")?.parameters[2]?.options?.[2]).toEqual({ value: "4k", label: "4K" });
    expect(byId.get("gpt-5.2")?.ports.map((p) => p.key)).toEqual([
      "prompt",
      "system_prompt",
      "image_url",
    ]);
    expect(byId.get("gpt-5-mini")?.visionEndpoint).toBeUndefined();
    expect(byId.get("elevenlabs-dialogue-v3")?.parameters[0]?.step).toBe(0.5);
    const sfx = byId.get("elevenlabs-sfx-v2")!;
    expect(sfx.promptKey).toBe("text");
    expect("defaultValue" in sfx.parameters[0]!).toBe(false);
  });
});
