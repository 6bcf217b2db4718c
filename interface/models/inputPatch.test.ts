import { describe, expect, it } from "vitest";
import { textCatalogue } from "./catalogue/textCatalogue";
import { applyPatch, sizePatchKeys } from "./inputPatch";
import type { SizeOptions } from "./modelConfig";

describe("applyPatch", () => {
  it("sets values, deletes on null and leaves the source alone", () => {
    const inputs = { prompt: "cat", width: 512, height: 512 };
    const result = applyPatch(inputs, { width: 1024, height: null, seed: undefined, style: "x" });
    expect(result).toEqual({ prompt: "cat", width: 1024, seed: undefined, style: "x" });
    expect("seed" in result).toBe(true);
    expect("height" in result).toBe(false);
    expect(inputs).toEqual({ prompt: "cat", width: 512, height: 512 });
  });

  it("keeps a patched __proto__ key as plain data", () => {
    const patch = JSON.parse('{"__proto__": {"polluted": true}}') as Record<string, unknown>;
    const result = applyPatch({}, patch);
    expect(Object.getPrototypeOf(result)).toBe(Object.prototype);
    expect(Object.keys(result)).toEqual(["__proto__"]);
    expect((result as { polluted?: boolean }).polluted).toBeUndefined();
  });
});

describe("sizePatchKeys", () => {
  it("lists each patched key once, in order of first appearance", () => {
    const size: SizeOptions = {
      label: "Size",
      options: [
        { value: "sq", label: "Square", group: "A", patch: { width: 1, height: 1 } },
        { value: "p", label: "Preset", group: "B", patch: { image_size: "x", width: null } },
        { value: "auto", label: "Auto", group: "C", patch: {} },
      ],
    };
    expect(sizePatchKeys(size)).toEqual(["width", "height", "image_size"]);
  });

  it("is empty without a size and for the text models' single auto option", () => {
    expect(sizePatchKeys(undefined)).toEqual([]);
    expect(sizePatchKeys(null)).toEqual([]);
    expect(sizePatchKeys(textCatalogue[0]!.size)).toEqual([]);
  });

  it("clears nothing when switching from a text model to an image model", () => {
    const inputs = { prompt: "p", temperature: 0.2 };
    const cleared = Object.fromEntries(sizePatchKeys(textCatalogue[0]!.size).map((k) => [k, null]));
    expect(applyPatch(inputs, cleared)).toEqual(inputs);
  });
});
