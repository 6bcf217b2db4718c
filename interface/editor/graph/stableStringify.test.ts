import { describe, expect, it } from "vitest";
import { sortKeysDeep, stableStringify } from "./stableStringify";

describe("stableStringify", () => {
  it.each([
    [{ b: 1, a: 2 }, '{"a":2,"b":1}'],
    [{ z: { y: 1, x: [{ d: 1, c: 2 }] }, a: null }, '{"a":null,"z":{"x":[{"c":2,"d":1}],"y":1}}'],
    [[3, 1, 2], "[3,1,2]"],
    ["text", '"text"'],
    [{ kind: "ImageNode", out: undefined }, '{"kind":"ImageNode"}'],
  ])("%j gives %s", (value, text) => {
    expect(stableStringify(value)).toBe(text);
  });

  it("gives the same text for the same content written in any key order", () => {
    const a = { out: "x", kind: "K", type: "image", nested: { q: 1, p: 2 } };
    const b = { nested: { p: 2, q: 1 }, type: "image", kind: "K", out: "x" };
    expect(stableStringify(a)).toBe(stableStringify(b));
  });
});

describe("sortKeysDeep", () => {
  it("rebuilds plain objects at every depth with sorted keys and leaves the argument alone", () => {
    const value = { b: { d: 1, c: 2 }, a: [{ f: 1, e: 2 }] };
    const sorted = sortKeysDeep(value) as Record<string, unknown>;
    expect(Object.keys(sorted)).toEqual(["a", "b"]);
    expect(Object.keys(sorted.b as object)).toEqual(["c", "d"]);
    expect(Object.keys((sorted.a as object[])[0] as object)).toEqual(["e", "f"]);
    expect(Object.keys(value)).toEqual(["b", "a"]);
  });

  it("sorts keys by locale-aware comparison", () => {
    // Unlike code-unit order, which would put every upper-case key first.
    expect(Object.keys(sortKeysDeep({ b: 1, A: 2 }) as object)).toEqual(["A", "b"]);
    expect(Object.keys(sortKeysDeep({ B: 1, a: 2 }) as object)).toEqual(["a", "B"]);
  });

  it("keeps values that are not plain objects as they are", () => {
    const date = new Date(0);
    expect(sortKeysDeep(date)).toBe(date);
    expect(sortKeysDeep(null)).toBe(null);
    expect(sortKeysDeep(5)).toBe(5);
  });
});
