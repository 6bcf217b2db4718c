import { describe, expect, it } from "vitest";
import type { ModelParameter } from "../../models/modelConfig";
import {
  booleanShownValue,
  enumButtonLabel,
  enumMarkedIndex,
  enumOptionFor,
  enumShownValue,
  inputsWith,
  inputsWithText,
  numberFromEdit,
  numberShownValue,
  storedValue,
  textPlaceholder,
  textShownValue,
} from "./parameterValues";

const aspect: ModelParameter = {
  key: "aspect_ratio",
  label: "Aspect Ratio",
  type: "enum",
  options: [
    { value: "16:9", label: "Landscape" },
    { value: "1:1", label: "Square" },
  ],
  defaultValue: "1:1",
};
const duration: ModelParameter = {
  key: "duration",
  label: "Duration",
  type: "enum",
  options: [
    { value: 4, label: "4 seconds" },
    { value: "4", label: "four (text)" },
    { value: 8, label: "8 seconds" },
  ],
};
const bare = (
  type: ModelParameter["type"],
  extra: Partial<ModelParameter> = {},
): ModelParameter => ({
  key: "p",
  label: "Plain",
  type,
  ...extra,
});

describe("stored values", () => {
  it.each([
    ["a stored text", { p: "x" }, "x"],
    ["a stored false", { p: false }, false],
    ["a stored empty text", { p: "" }, ""],
    ["a stored null counts as none", { p: null }, undefined],
    ["an absent key", { q: 1 }, undefined],
    ["no inputs at all", undefined, undefined],
    ["a key inherited from the prototype is none", Object.create({ p: 1 }) as object, undefined],
  ])("%s", (_, inputs, expected) => {
    expect(storedValue(inputs as Record<string, unknown> | undefined, "p")).toEqual(expected);
  });
});

describe("enum", () => {
  it.each([
    ["a stored option shows its label", aspect, "16:9", "16:9", 0, "Landscape"],
    ["none stored shows the default's label", aspect, undefined, "1:1", 1, "Square"],
    ["a value outside the options shows itself", aspect, "21:9", "21:9", -1, "21:9"],
    ["a stored number marks its own option", duration, 4, 4, 0, "4 seconds"],
    ["a stored text marks its own option, not the number", duration, "4", "4", 1, "four (text)"],
    ["a stored text matches a number option as text", duration, "8", "8", 2, "8 seconds"],
    ["no value and no default reads a dash", duration, undefined, undefined, -1, "—"],
    [
      "a default outside the options shows the default",
      bare("enum", { defaultValue: "auto" }),
      undefined,
      "auto",
      -1,
      "auto",
    ],
  ])("%s", (_, param, stored, shown, marked, label) => {
    expect(enumShownValue(param, stored)).toBe(shown);
    expect(enumMarkedIndex(param, shown)).toBe(marked);
    expect(enumButtonLabel(param, shown)).toBe(label);
  });

  it("an item stands for the option at its place, which keeps its own value", () => {
    expect(enumOptionFor(duration, "0")?.value).toBe(4);
    expect(enumOptionFor(duration, "1")?.value).toBe("4");
    expect(enumOptionFor(duration, "2")?.value).toBe(8);
    expect(enumOptionFor(duration, "3")).toBeUndefined();
    expect(enumOptionFor(duration, "4")).toBeUndefined();
  });
});

describe("boolean", () => {
  it.each([
    ["stored true", undefined, true, true],
    ["stored false over a true default", true, false, false],
    ["a true default with nothing stored", true, undefined, true],
    ["no default and nothing stored", undefined, undefined, false],
    ["a stored text counts as true", undefined, "yes", true],
    ["a stored 0 counts as false", true, 0, false],
  ])("%s", (_, defaultValue, stored, shown) => {
    expect(booleanShownValue(bare("boolean", { defaultValue }), stored)).toBe(shown);
  });
});

describe("number", () => {
  it.each([
    [5, 5],
    ["7.5", 7.5],
    ["abc", undefined],
    ["", undefined],
    [undefined, undefined],
    [Number.NaN, undefined],
  ])("shows the stored %j as %j", (stored, shown) => {
    expect(numberShownValue(stored)).toBe(shown);
  });

  it.each([
    ["", undefined],
    ["   ", undefined],
    ["abc", undefined],
    ["3.5", 3.5],
    ["-2", -2],
    ["1e3", 1000],
    ["99999", 99999],
  ])("an edit to %j stores %j (undefined: ignored)", (text, stored) => {
    expect(numberFromEdit(text)).toBe(stored);
  });
});

describe("text", () => {
  it.each([
    [undefined, ""],
    ["hello", "hello"],
    [42, "42"],
  ])("shows the stored %j as %j", (stored, shown) => {
    expect(textShownValue(stored)).toBe(shown);
  });

  it.each([
    ["the default", bare("text", { defaultValue: "Rachel" }), "Rachel"],
    ["the label without a default", bare("text"), "Plain"],
    ["the label for an empty default", bare("text", { defaultValue: "" }), "Plain"],
  ])("uses %s as placeholder", (_, param, placeholder) => {
    expect(textPlaceholder(param)).toBe(placeholder);
  });
});

describe("writing inputs", () => {
  it("replaces one key and keeps the others, without changing the given inputs", () => {
    const inputs = { prompt: "a fox", seed: 1 };
    expect(inputsWith(inputs, "seed", 2)).toEqual({ prompt: "a fox", seed: 2 });
    expect(inputsWith(undefined, "seed", 2)).toEqual({ seed: 2 });
    expect(inputs).toEqual({ prompt: "a fox", seed: 1 });
  });

  it.each([
    ["typed text is stored", { prompt: "p" }, "calm", { prompt: "p", style: "calm" }],
    ["an emptied field takes its key out", { prompt: "p", style: "calm" }, "", { prompt: "p" }],
    ["emptying an absent key changes nothing", { prompt: "p" }, "", { prompt: "p" }],
    ["blanks are text like any other", {}, " ", { style: " " }],
  ])("%s", (_, inputs, text, expected) => {
    const before = structuredClone(inputs);
    expect(inputsWithText(inputs, "style", text)).toEqual(expected);
    expect(inputs).toEqual(before);
  });
});
