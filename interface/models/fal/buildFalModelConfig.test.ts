import { describe, expect, it } from "vitest";
import { extractOpenApiIo } from "../openapi/extractOpenApiIo";
import { buildFalModelConfig } from "./buildFalModelConfig";

const ref = { provider: "fal", id: "fal-ai/some\\model/v2" } as const;

// A document whose Input and Output are components of those names.
function document(input: Record<string, unknown>, output?: Record<string, unknown>) {
  return { components: { schemas: { Input: input, ...(output && { Output: output }) } } };
}

function keysAndTypes(doc: unknown) {
  const config = buildFalModelConfig(ref, doc);
  return {
    promptKey: config.promptKey,
    ports: config.ports.map((p) => `${p.key}:${p.type}`),
    parameters: config.parameters.map((p) => p.key),
  };
}

describe("extractOpenApiIo", () => {
  const queueDocument = {
    paths: {
      "/m/requests/{id}/status": { get: { responses: { "200": body("Status") } } },
      "/m": { post: { requestBody: body("MInput") } },
      "/m/requests/{id}/cancel": { put: {} },
      "/m/requests/{id}": { get: { responses: { "200": body("MOutput") } } },
    },
    components: {
      schemas: {
        Status: { type: "object", properties: { status: {} } },
        MInput: {
          properties: { prompt: { type: "string" } },
          required: ["prompt"],
          "x-fal-order-properties": ["prompt"],
        },
        MOutput: { type: "object", properties: { video: {} } },
      },
    },
  };
  function body(name: string) {
    return {
      content: { "application/json": { schema: { $ref: `#/components/schemas/${name}` } } },
    };
  }

  it("follows the submit path's body and the result path's reply", () => {
    const { input, output } = extractOpenApiIo(queueDocument);
    expect(input).toEqual({
      properties: { prompt: { type: "string" } },
      required: ["prompt"],
      orderKeys: ["prompt"],
    });
    expect(output).toBe(queueDocument.components.schemas.MOutput);
  });

  it("prefers components named Input and Output", () => {
    const doc = {
      ...queueDocument,
      components: {
        schemas: {
          ...queueDocument.components.schemas,
          Input: { properties: { text: { type: "string" } } },
          Output: { type: "string" },
        },
      },
    };
    const { input, output } = extractOpenApiIo(doc);
    expect(input).toEqual({ properties: { text: { type: "string" } }, required: [] });
    expect(output).toEqual({ type: "string" });
  });

  it("gives nothing for a dangling reference, a foreign one, or no document at all", () => {
    const dangling = {
      paths: { "/m": { post: { requestBody: body("Missing") } } },
      components: { schemas: {} },
    };
    expect(extractOpenApiIo(dangling)).toEqual({
      input: { properties: {}, required: [] },
      output: undefined,
    });
    const foreign = {
      paths: {
        "/m": {
          post: {
            requestBody: {
              content: { "application/json": { schema: { $ref: "https://x/y.json#/Input" } } },
            },
          },
        },
      },
    };
    expect(extractOpenApiIo(foreign).input.properties).toEqual({});
    expect(extractOpenApiIo(null)).toEqual({
      input: { properties: {}, required: [] },
      output: undefined,
    });
    expect(extractOpenApiIo({ paths: [1, 2] }).input.properties).toEqual({});
  });
});

describe("buildFalModelConfig", () => {
  it("names the configuration after the endpoint", () => {
    const config = buildFalModelConfig(ref, document({ properties: {} }), "About it", "Some Model");
    expect(config).toMatchObject({
      id: "dynamic-fal-fal-ai-some-model-v2",
      label: "Some Model",
      description: "About it",
      model: { provider: "fal", id: ref.id },
    });
    expect(buildFalModelConfig(ref, {}).label).toBe(ref.id);
    expect(buildFalModelConfig(ref, {}).description).toBe("");
  });

  it("orders by the order list, whatever the x-order, unlisted keys last", () => {
    const doc = document({
      properties: {
        seed: { type: "integer", "x-order": 0 },
        extra: { type: "integer", "x-order": 1 },
        image_url: { type: "string", "x-order": 2 },
        prompt: { type: "string", "x-order": 3 },
      },
      "x-fal-order-properties": ["prompt", "image_url", "seed"],
    });
    expect(keysAndTypes(doc)).toEqual({
      promptKey: "prompt",
      ports: ["prompt:text", "image_url:image"],
      parameters: ["seed", "extra"],
    });
  });

  it("orders by x-order without an order list; equal ranks keep the document's order", () => {
    const doc = document({
      properties: {
        b: { type: "integer" },
        a: { type: "integer", "x-order": 5 },
        c: { type: "integer" },
        d: { type: "integer", "x-order": 1 },
      },
    });
    expect(keysAndTypes(doc).parameters).toEqual(["d", "a", "b", "c"]);
  });

  it("takes the first prompt key as the prompt key; both are text ports", () => {
    const doc = document({
      properties: { negative_prompt: { type: "string" }, prompt: { type: "string" } },
      "x-fal-order-properties": ["negative_prompt", "prompt"],
    });
    expect(keysAndTypes(doc)).toEqual({
      promptKey: "negative_prompt",
      ports: ["negative_prompt:text", "prompt:text"],
      parameters: [],
    });
  });

  it("makes a text port of a caption without moving the prompt key, and skips the Fal switches", () => {
    const doc = document({
      properties: {
        caption: { type: "string" },
        sync_mode: { type: "boolean" },
        Enable_Safety_Checker: { type: "boolean" },
        webhook: { type: "string" },
        strength: { type: "number" },
      },
    });
    expect(keysAndTypes(doc)).toEqual({
      promptKey: "prompt",
      ports: ["caption:text"],
      parameters: ["strength"],
    });
  });

  it("gives a document without inputs one required prompt port", () => {
    const config = buildFalModelConfig(ref, document({ properties: {} }));
    expect(config.ports).toEqual([
      { key: "prompt", label: "Prompt", type: "text", required: true },
    ]);
    expect(config.parameters).toEqual([]);
    expect(config.promptKey).toBe("prompt");
  });

  it("gives an image-only document that port alone", () => {
    const config = buildFalModelConfig(
      ref,
      document({
        properties: {
          image_urls: { title: "Image URLs", type: "array", items: { format: "uri" } },
        },
        required: ["image_urls"],
      }),
    );
    expect(config.ports).toEqual([
      { key: "image_urls", label: "Image", type: "image", required: true, array: true },
    ]);
    expect(config.promptKey).toBe("prompt");
  });

  it("labels text ports by title, else by key; only media labels lose their URL word", () => {
    const config = buildFalModelConfig(
      ref,
      document({
        properties: {
          prompt: { type: "string", title: "Prompt URL" },
          input_audio: { type: "string", format: "uri" },
        },
      }),
    );
    expect(config.ports).toEqual([
      { key: "prompt", label: "Prompt URL", type: "text" },
      { key: "input_audio", label: "Input Audio", type: "audio", required: false },
    ]);
  });

  it("reads the output type from the output schema", () => {
    const doc = document({ properties: {} }, { type: "object", properties: { video: {} } });
    expect(buildFalModelConfig(ref, doc).outputType).toBe("video");
  });

  it("keeps keys from the document out of every prototype", () => {
    const doc = JSON.parse(
      '{"components":{"schemas":{"Input":{"properties":{"__proto__":{"type":"string"},"constructor":{"type":"integer"}}}}}}',
    );
    const config = buildFalModelConfig(ref, doc);
    expect(config.parameters.map((p) => p.key)).toEqual(["__proto__", "constructor"]);
    expect(Object.getPrototypeOf(config)).toBe(Object.prototype);
  });
});
