import { describe, expect, it } from "vitest";
import { textCatalogue } from "./catalogue/textCatalogue";
import { videoCatalogue } from "./catalogue/videoCatalogue";
import { toPreset } from "./presets";
import { previewAspectRatio } from "./previewAspectRatio";

describe("previewAspectRatio", () => {
  const video = videoCatalogue[0]!;

  it.each<[string, unknown, string]>([
    ["16:9", "16:9", "16 / 9"],
    ["9:16", "9:16", "9 / 16"],
    ["a decimal side", "1.5:1", "1.5 / 1"],
    ["surrounding blanks", " 4:3 ", "4 / 3"],
    ["auto", "auto", "1 / 1"],
    ["match_input_image", "match_input_image", "1 / 1"],
    ["custom", "custom", "1 / 1"],
    ["a number", 16, "1 / 1"],
    ["a ratio word", "landscape_16_9", "1 / 1"],
    ["a negative side", "-16:9", "1 / 1"],
    ["a bare decimal point", "16.:9", "1 / 1"],
    ["blanks inside", "16 : 9", "1 / 1"],
  ])("%s gives %s", (_, value, ratio) => {
    expect(previewAspectRatio(video, { aspect_ratio: value })).toBe(ratio);
  });

  it("reads only the node's inputs, not the parameter's default", () => {
    expect(video.parameters.find((p) => p.key === "aspect_ratio")?.defaultValue).toBe("16:9");
    expect(previewAspectRatio(video, {})).toBe("1 / 1");
  });

  it.each([
    ["no entry", undefined],
    ["null", null],
    ["an entry without key", toPreset(textCatalogue[0]!)],
  ])("is square for %s", (_, entry) => {
    expect(previewAspectRatio(entry, { aspect_ratio: "16:9" })).toBe("1 / 1");
  });
});
