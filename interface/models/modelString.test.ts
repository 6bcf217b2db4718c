import { describe, expect, it } from "vitest";
import { sameModelRef, type ModelRef } from "./modelRef";
import { formatModelString, parseModelString } from "./modelString";

describe("formatModelString", () => {
  it.each<[ModelRef, string]>([
    [{ provider: "fal", id: "fal-ai/veo3.1" }, "fal:fal-ai/veo3.1"],
    [{ provider: "replicate", id: "a/b", version: "v1" }, "a/b:v1"],
    [{ provider: "replicate", id: "a/b" }, "a/b:latest"],
    [{ owner: "a", name: "b", version: "v1" }, "a/b:v1"],
  ])("%o is written %s", (ref, text) => {
    expect(formatModelString(ref)).toBe(text);
  });
});

describe("parseModelString", () => {
  it.each<[string, ModelRef]>([
    ["fal:fal-ai/veo3.1", { provider: "fal", id: "fal-ai/veo3.1" }],
    [
      "  fal:  google/gemini-3-pro-preview ",
      { provider: "fal", id: "google/gemini-3-pro-preview" },
    ],
    ["replicate:a/b", { provider: "replicate", id: "a/b", version: "latest" }],
    ["replicate: a/b:v1", { provider: "replicate", id: "a/b", version: "v1" }],
    ["a/b", { provider: "replicate", id: "a/b", version: "latest" }],
    ["a/b/c", { provider: "replicate", id: "a/b/c", version: "latest" }],
    ["a/b:c:d", { provider: "replicate", id: "a/b", version: "c:d" }],
  ])("reads %j", (text, ref) => {
    expect(parseModelString(text)).toEqual(ref);
  });

  it.each([
    "",
    "   ",
    "fal:",
    "fal:   ",
    "replicate:",
    "ab",
    "a b/c",
    "a/b c",
    "a/b:",
    "/b",
    "FAL:x",
  ])("rejects %j", (text) => {
    expect(parseModelString(text)).toBeUndefined();
  });

  it.each<ModelRef>([
    { provider: "fal", id: "fal-ai/nano-banana-pro" },
    { provider: "replicate", id: "a/b" },
    { provider: "replicate", id: "a/b/c", version: "v:2" },
    { owner: "a", name: "b", version: "v1" },
  ])("reads back what it wrote for %o", (ref) => {
    const parsed = parseModelString(formatModelString(ref));
    expect(parsed).toBeDefined();
    expect(sameModelRef(parsed!, ref)).toBe(true);
  });
});
