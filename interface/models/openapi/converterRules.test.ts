// The converters' rules, case by case, over small hand-made schemas.
import { describe, expect, it } from "vitest";
import { buildFalModelConfig } from "../fal/buildFalModelConfig";
import { buildReplicateModelConfig } from "../replicate/buildReplicateModelConfig";
import { isPromptKey, isTextInputKey } from "./inputWords";
import { labelFromKey, stripMediaSuffix } from "./labels";
import { mediaPortType, replicateMediaPortType } from "./mediaPortType";
import { outputTypeOf, replicateOutputTypeOf } from "./outputTypeOf";
import { parameterFromSchema } from "./parameterFromSchema";
import {
  resolvePropertyType,
  resolveReplicatePropertyType,
  type ResolvedType,
} from "./resolvePropertyType";
import { resolveSchemaRef, type SchemaObject } from "./schemaObject";

const schemas: SchemaObject = {
  Size: { type: "string", enum: ["small", "large"] },
  Steps: { enum: [1, 2, 4] },
  Settings: { type: "object", properties: { a: { type: "number" } } },
  Bare: { description: "neither enum nor type" },
  Empty: { type: "integer", enum: [] },
};

describe("resolveSchemaRef", () => {
  it.each<[unknown, unknown]>([
    ["#/components/schemas/Size", schemas.Size],
    ["#/components/schemas/Missing", undefined],
    ["#/definitions/Size", undefined],
    ["other.json#/components/schemas/Size", undefined],
    ["#/components/schemas/constructor", undefined],
    ["#/components/schemas/__proto__", undefined],
    [42, undefined],
  ])("%s", (ref, target) => {
    expect(resolveSchemaRef(ref, schemas)).toBe(target);
  });
});

describe("resolvePropertyType", () => {
  const size = { $ref: "#/components/schemas/Size" };
  const steps = { $ref: "#/components/schemas/Steps" };
  const settings = { $ref: "#/components/schemas/Settings" };
  const bare = { $ref: "#/components/schemas/Bare" };
  const cases: [string, unknown, ResolvedType, ResolvedType?][] = [
    // [case, property, Fal result, Replicate result when it differs]
    [
      "own type, enum and format",
      { type: "string", enum: ["a"], format: "uri" },
      { type: "string", enumValues: ["a"], format: "uri" },
    ],
    ["own type only", { type: "integer" }, { type: "integer" }],
    ["allOf enum target", { allOf: [size] }, { type: "string", enumValues: ["small", "large"] }],
    [
      "allOf enum target without type",
      { allOf: [steps] },
      { type: "string", enumValues: [1, 2, 4] },
    ],
    ["allOf object target", { allOf: [settings] }, { type: "object" }],
    ["allOf passes over a bare target", { allOf: [bare, settings] }, { type: "object" }],
    [
      "allOf falls back to a numeric default",
      { allOf: [bare, { default: 3 }] },
      { type: "number" },
    ],
    ["allOf falls back to a text default", { allOf: [{ default: "x" }] }, { type: "string" }],
    [
      "allOf with an empty enum target reads its type",
      { allOf: [{ $ref: "#/components/schemas/Empty" }] },
      { type: "integer" },
    ],
    [
      "anyOf: an inline string enum first",
      { anyOf: [settings, { type: "string", enum: ["a", "b"] }] },
      { type: "string", enumValues: ["a", "b"] },
      { type: "object" },
    ],
    [
      "anyOf: a referenced enum",
      { anyOf: [{ type: "null" }, size] },
      { type: "string", enumValues: ["small", "large"] },
    ],
    [
      "anyOf: a plain type before null",
      { anyOf: [{ type: "integer" }, { type: "null" }] },
      { type: "integer" },
    ],
    [
      "anyOf: an object only when nothing else",
      { anyOf: [{ type: "object" }, { type: "array", items: {} }] },
      { type: "array" },
      { type: "object" },
    ],
    ["anyOf: a referenced object", { anyOf: [settings, { type: "null" }] }, { type: "object" }],
    ["anyOf of nulls", { anyOf: [{ type: "null" }] }, { type: "string" }],
    ["nothing", { description: "x" }, { type: "string" }],
    ["a list of types (OpenAPI 3.1)", { type: ["null", "integer"] }, { type: "integer" }],
  ];
  it.each(cases)("%s", (_, property, fal, replicate = fal) => {
    expect(resolvePropertyType(property, schemas)).toEqual(fal);
    expect(resolveReplicatePropertyType(property, schemas)).toEqual(replicate);
  });
});

describe("mediaPortType", () => {
  const text: ResolvedType = { type: "string" };
  const cases: [string, unknown, ResolvedType, string | undefined, string | undefined][] = [
    // [key, property, resolved type, Fal, Replicate]
    ["image", { type: "string", format: "uri" }, text, "image", "image"],
    ["mask_url", {}, text, "image", undefined],
    ["lora_url", {}, text, undefined, undefined],
    ["LoRA_URL", {}, text, undefined, undefined],
    ["lora_url", { format: "uri" }, text, "image", "image"],
    ["first_frame_url", {}, text, "video", undefined],
    ["input_audio", { format: "uri" }, text, "audio", "audio"],
    ["voice_sample_path", {}, text, "image", undefined],
    ["clip", { format: "uri", description: "A video to trim" }, text, "video", "image"],
    ["clip", { format: "uri", description: "Speech to transcribe" }, text, "audio", "image"],
    ["face_image", { items: { format: "uri" } }, { type: "array" }, "image", "image"],
    // A list named for its URLs holds files; a text of that name does not.
    ["image_urls", { description: "Style references" }, { type: "array" }, "image", undefined],
    ["video_uris", {}, { type: "array" }, "video", undefined],
    ["image_urls", {}, text, undefined, undefined],
    [
      "start",
      { anyOf: [{ type: "string", format: "uri" }, { type: "null" }] },
      text,
      "image",
      undefined,
    ],
    [
      "frames",
      { anyOf: [{ type: "array", items: { format: "uri" } }] },
      { type: "array" },
      "image",
      undefined,
    ],
    // The description counts by whole words, on texts and lists only.
    ["reference", { description: "URL of the reference" }, text, "image", "image"],
    ["refs", { description: "Reference image URLs" }, { type: "array" }, "image", "image"],
    ["seed", { description: "Not a URL, a number" }, { type: "integer" }, undefined, undefined],
    ["mode", { description: "Used during upscaling" }, text, undefined, undefined],
    ["level", { description: "The security level" }, text, undefined, undefined],
    ["size", { description: "Size of the curl" }, text, undefined, undefined],
    ["prompt", { description: "The prompt" }, text, undefined, undefined],
  ];
  it.each(cases)("%s %o", (key, property, resolved, fal, replicate) => {
    expect(mediaPortType(key, property, resolved)).toBe(fal);
    expect(replicateMediaPortType(key, property, resolved)).toBe(replicate);
  });
});

describe("list ports", () => {
  const urlList = { type: "array", items: { type: "string", format: "uri" } };
  const listSchemas = { Urls: { type: "array", items: { type: "string" } } };
  const cases: [string, string, SchemaObject, boolean][] = [
    // [case, key, property, a list port in both converters]
    ["a list", "image_urls", urlList, true],
    [
      "a list or null",
      "image_urls",
      { anyOf: [urlList, { type: "null" }], description: "URLs" },
      true,
    ],
    [
      "a text or a list (oneOf)",
      "image_url",
      { oneOf: [{ type: "string", format: "uri" }, urlList], description: "URL or URLs" },
      true,
    ],
    ["listed types (OpenAPI 3.1)", "image_urls", { ...urlList, type: ["array", "null"] }, true],
    [
      "a referenced list or null",
      "image_urls",
      { anyOf: [{ $ref: "#/components/schemas/Urls" }, { type: "null" }], description: "URLs" },
      true,
    ],
    [
      "a text port that takes a list too",
      "negative_prompt",
      { anyOf: [{ type: "string" }, { type: "array", items: { type: "string" } }] },
      true,
    ],
    ["one file", "image_url", { type: "string", format: "uri" }, false],
    [
      "one file or null",
      "image_url",
      { anyOf: [{ type: "string", format: "uri" }, { type: "null" }], description: "URL" },
      false,
    ],
    ["one text", "negative_prompt", { type: "string" }, false],
  ];
  it.each(cases)("%s", (_, key, property, list) => {
    const schemas = { Input: { properties: { [key]: property } }, ...listSchemas };
    const document = { components: { schemas } };
    const fal = buildFalModelConfig({ provider: "fal", id: "m" }, document);
    const replicate = buildReplicateModelConfig({ owner: "o", name: "m", version: "v" }, document);
    for (const config of [fal, replicate]) {
      const port = config.ports.find((p) => p.key === key);
      expect(port, config.id).toBeDefined();
      expect(port?.array ?? false, config.id).toBe(list);
    }
  });
});

describe("prompt and text keys", () => {
  it.each([
    ["prompt", "string", true, false],
    ["Negative_Prompt", "string", true, false],
    ["style_prompt", "string", true, false],
    ["prompts", "string", false, false],
    ["prompt", "integer", false, false],
    ["instructions", "string", true, false],
    ["caption", "string", false, true],
    ["next_text", "string", false, true],
    ["lyrics_prompt", "string", true, true],
    ["text_style", "string", false, true],
    ["description", "array", false, false],
    ["subtitle", "string", false, true],
    ["contextual", "string", false, false],
  ])("%s (%s): prompt %s, text %s", (key, type, prompt, textInput) => {
    expect(isPromptKey(key, type)).toBe(prompt);
    expect(isTextInputKey(key, type)).toBe(textInput);
  });
});

describe("labels", () => {
  it.each([
    ["num_inference_steps", "Num Inference Steps"],
    ["image_URL", "Image URL"],
    ["guidance", "Guidance"],
    ["a__b", "A  B"],
  ])("labelFromKey(%s) is %s", (key, label) => {
    expect(labelFromKey(key)).toBe(label);
  });

  it.each([
    ["Image Url", "Image"],
    ["Image URLs", "Image"],
    ["Mask Path ", "Mask"],
    ["Audio uris", "Audio"],
    ["URL", "URL"],
    ["Start Frame", "Start Frame"],
    ["Keypath", "Keypath"],
  ])("stripMediaSuffix(%s) is %s", (label, stripped) => {
    expect(stripMediaSuffix(label)).toBe(stripped);
  });
});

describe("parameterFromSchema", () => {
  it.each<[string, SchemaObject, ResolvedType, unknown]>([
    [
      "an enum of numbers keeps numeric values",
      { default: 2 },
      { type: "integer", enumValues: [1, 2, 4] },
      {
        key: "k",
        label: "K",
        type: "enum",
        defaultValue: 2,
        options: [
          { value: 1, label: "1" },
          { value: 2, label: "2" },
          { value: 4, label: "4" },
        ],
      },
    ],
    [
      "an enum keeps only values a menu can send",
      {},
      { type: "string", enumValues: ["a", null, { x: 1 }] },
      { key: "k", label: "K", type: "enum", options: [{ value: "a", label: "a" }] },
    ],
    [
      "a value listed twice is one option; values equal only as text stay apart",
      {},
      { type: "integer", enumValues: [4, "4", 8, 4, "4"] },
      {
        key: "k",
        label: "K",
        type: "enum",
        options: [
          { value: 4, label: "4" },
          { value: "4", label: "4" },
          { value: 8, label: "8" },
        ],
      },
    ],
    [
      "an integer with a range steps by one",
      { title: "Steps", minimum: 1, maximum: 50, default: 28 },
      { type: "integer" },
      { key: "k", label: "Steps", type: "number", min: 1, max: 50, step: 1, defaultValue: 28 },
    ],
    [
      "a number has no step",
      { minimum: 0 },
      { type: "number" },
      { key: "k", label: "K", type: "number", min: 0 },
    ],
    [
      "a boolean",
      { default: false },
      { type: "boolean" },
      { key: "k", label: "K", type: "boolean", defaultValue: false },
    ],
    [
      "a text",
      { default: "Rachel" },
      { type: "string" },
      { key: "k", label: "K", type: "text", defaultValue: "Rachel" },
    ],
    ["a list is none", {}, { type: "array" }, undefined],
    ["an object is none", {}, { type: "object" }, undefined],
  ])("%s", (_, property, resolved, expected) => {
    expect(parameterFromSchema("k", property, resolved)).toEqual(expected);
  });
});

describe("outputTypeOf", () => {
  const cases: [string, SchemaObject | undefined, string, string?][] = [
    // [case, output schema, Fal, Replicate when it differs]
    ["no schema", undefined, "image"],
    ["a uri text", { type: "string", format: "uri" }, "image"],
    ["a plain text", { type: "string" }, "text"],
    ["a list", { type: "array", items: { type: "string" } }, "image"],
    ["images", { type: "object", properties: { images: {} } }, "image"],
    ["a video", { type: "object", properties: { seed: {}, video: {} } }, "video", "image"],
    ["an audio file", { type: "object", properties: { audio_file: {} } }, "audio", "image"],
    ["an output text", { type: "object", properties: { output: {} } }, "text", "image"],
    ["other members", { type: "object", properties: { usage: {} } }, "image"],
    ["anyOf text", { anyOf: [{ type: "integer" }, { type: "string" }] }, "text"],
    [
      "anyOf uri list",
      { anyOf: [{ type: "array", items: { format: "uri" } }, { type: "string" }] },
      "image",
    ],
    ["anyOf nothing known", { anyOf: [{ type: "null" }] }, "image"],
  ];
  it.each(cases)("%s", (_, schema, fal, replicate = fal) => {
    expect(outputTypeOf(schema)).toBe(fal);
    expect(replicateOutputTypeOf(schema)).toBe(replicate);
  });
});
