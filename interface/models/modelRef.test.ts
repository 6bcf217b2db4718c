import { describe, expect, it } from "vitest";
import {
  modelCacheKey,
  modelRefId,
  modelRefLabel,
  modelRefProvider,
  modelRefVersion,
  sameModelIgnoringVersion,
  sameModelRef,
  toLegacyModelRef,
  type ModelRef,
} from "./modelRef";

const fal: ModelRef = { provider: "fal", id: "fal-ai/nano-banana-pro" };
const legacy: ModelRef = { owner: "a", name: "b", version: "v1" };
const replicate: ModelRef = { provider: "replicate", id: "a/b", version: "v1" };
const replicateLatest: ModelRef = { provider: "replicate", id: "a/b" };

describe("model reference accessors", () => {
  it.each([
    { ref: fal, provider: "fal", id: "fal-ai/nano-banana-pro", version: undefined },
    { ref: legacy, provider: "replicate", id: "a/b", version: "v1" },
    { ref: replicate, provider: "replicate", id: "a/b", version: "v1" },
    { ref: replicateLatest, provider: "replicate", id: "a/b", version: undefined },
  ])("$ref gives $provider, $id, $version", ({ ref, provider, id, version }) => {
    expect(modelRefProvider(ref)).toBe(provider);
    expect(modelRefId(ref)).toBe(id);
    expect(modelRefVersion(ref)).toBe(version);
    expect(modelRefLabel(ref)).toBe(id);
  });
});

describe("toLegacyModelRef", () => {
  it.each<[ModelRef, ModelRef | undefined]>([
    [legacy, legacy],
    [replicate, { owner: "a", name: "b", version: "v1" }],
    [replicateLatest, { owner: "a", name: "b", version: "latest" }],
    [
      { provider: "replicate", id: "a/b/c" },
      { owner: "a", name: "b", version: "latest" },
    ],
    [{ provider: "replicate", id: "a" }, undefined],
    [{ provider: "replicate", id: "/b" }, undefined],
    [{ provider: "replicate", id: "a/" }, undefined],
    [fal, undefined],
  ])("%o gives %o", (ref, expected) => {
    expect(toLegacyModelRef(ref)).toEqual(expected);
  });

  it("hands a legacy reference back as it is", () => {
    expect(toLegacyModelRef(legacy)).toBe(legacy);
  });
});

describe("modelCacheKey", () => {
  it.each<[ModelRef, string]>([
    [fal, "fal:fal-ai/nano-banana-pro"],
    [{ provider: "fal", id: "x/y", version: "3" }, "fal:x/y"],
    [replicate, "replicate:a/b:v1"],
    [legacy, "replicate:a/b:v1"],
    [replicateLatest, "replicate:a/b:latest"],
  ])("%o is cached under %s", (ref, key) => {
    expect(modelCacheKey(ref)).toBe(key);
  });
});

describe("reference equality", () => {
  it.each<[string, ModelRef, ModelRef, boolean, boolean]>([
    ["legacy and provider form", legacy, replicate, true, true],
    [
      "absent version and latest",
      replicateLatest,
      { ...replicateLatest, version: "latest" },
      true,
      true,
    ],
    ["other version", replicate, { ...replicate, version: "v2" }, false, true],
    ["absent version and v1", replicateLatest, replicate, false, true],
    ["other provider, same id", { provider: "fal", id: "a/b" }, replicateLatest, false, false],
    ["other id", fal, { provider: "fal", id: "fal-ai/nano-banana" }, false, false],
  ])("%s", (_, a, b, same, sameIgnoringVersion) => {
    expect(sameModelRef(a, b)).toBe(same);
    expect(sameModelRef(b, a)).toBe(same);
    expect(sameModelIgnoringVersion(a, b)).toBe(sameIgnoringVersion);
  });
});
