import { describe, expect, it } from "vitest";
import { audioCatalogue } from "./catalogue/audioCatalogue";
import { imageCatalogue } from "./catalogue/imageCatalogue";
import { buildModelInput } from "./modelInput";

const image = imageCatalogue[0]!;
const tts = audioCatalogue.find((e) => e.id === "elevenlabs-tts-v3")!;

describe("buildModelInput", () => {
  it.each([
    [
      "writes the prompt under the prompt key",
      image,
      { seed: 1 },
      "cat",
      { seed: 1, prompt: "cat" },
    ],
    ["replaces a typed prompt", image, { prompt: "old", n: 2 }, "new", { prompt: "new", n: 2 }],
    [
      "keeps the inputs when the prompt is empty",
      image,
      { prompt: "typed" },
      "",
      { prompt: "typed" },
    ],
    [
      "uses the model's own prompt key",
      tts,
      { prompt: "kept", voice: "Rachel" },
      "Hello",
      {
        prompt: "kept",
        voice: "Rachel",
        text: "Hello",
      },
    ],
  ])("%s", (_, config, inputs, prompt, expected) => {
    const before = structuredClone(inputs);
    expect(buildModelInput(config, inputs, prompt)).toEqual(expected);
    expect(inputs).toEqual(before);
  });
});
