import { describe, expect, it } from "vitest";
import { filterNodeCatalogue } from "./nodeCatalogue";

const labelsOf = (search: string) => {
  const { generate, input, toolbox } = filterNodeCatalogue(search);
  return {
    generate: generate.map((entry) => entry.label),
    input: input.map((entry) => entry.label),
    toolbox: toolbox.map((entry) => entry.label),
  };
};

const everything = {
  generate: ["Image", "Video", "Text", "Audio"],
  input: ["Media Upload"],
  toolbox: ["Import Model from Fal"],
};

describe("filterNodeCatalogue", () => {
  it.each([
    ["", everything],
    ["   ", everything],
    // "video" sits in the media-upload description.
    ["v", { generate: ["Video"], input: ["Media Upload"], toolbox: [] }],
    // "Audio" holds a u; the shortcut letter matches regardless of case.
    ["U", { generate: ["Audio"], input: ["Media Upload"], toolbox: [] }],
    ["  LLMs ", { generate: ["Text"], input: [], toolbox: [] }],
    ["fal", { generate: [], input: [], toolbox: ["Import Model from Fal"] }],
    ["speech", { generate: ["Audio"], input: [], toolbox: [] }],
    ["zzz", { generate: [], input: [], toolbox: [] }],
  ])("search %j", (search, expected) => {
    expect(labelsOf(search)).toEqual(expected);
  });
});
