import { describe, expect, it } from "vitest";
import { buildReplicateModelConfig } from "./buildReplicateModelConfig";

const ref = { owner: "acme", name: "maker", version: "v1" };

function document(input: Record<string, unknown>, output?: Record<string, unknown>) {
  return { components: { schemas: { Input: input, ...(output && { Output: output }) } } };
}

describe("buildReplicateModelConfig", () => {
  it("names the configuration owner/name and keeps the legacy reference", () => {
    const config = buildReplicateModelConfig(ref, document({ properties: {} }), "A model");
    expect(config).toMatchObject({
      id: "dynamic-acme-maker",
      label: "acme/maker",
      description: "A model",
      model: { owner: "acme", name: "maker", version: "v1" },
      ports: [{ key: "prompt", label: "Prompt", type: "text", required: true }],
    });
  });

  it("differs from the Fal rules where Replicate documents do", () => {
    const config = buildReplicateModelConfig(
      ref,
      document({
        properties: {
          caption: { type: "string", "x-order": 3 },
          mask_url: { type: "string", "x-order": 2 },
          sync_mode: { type: "boolean", "x-order": 4 },
          disable_safety_checker: { type: "boolean", "x-order": 5 },
          image_url: { type: "string", title: "Image URL", format: "uri", "x-order": 1 },
          prompt: { type: "string", "x-order": 0 },
        },
        // Only x-order ranks Replicate inputs.
        "x-fal-order-properties": ["sync_mode", "caption"],
        required: ["image_url"],
      }),
      undefined,
    );
    expect(config.ports).toEqual([
      { key: "prompt", label: "Prompt", type: "text" },
      { key: "image_url", label: "Image URL", type: "image", required: true },
    ]);
    expect(config.parameters.map((p) => [p.key, p.type])).toEqual([
      ["mask_url", "text"],
      ["caption", "text"],
      ["sync_mode", "boolean"],
    ]);
  });

  it("reads neither paths nor the member names of an object output", () => {
    const doc = {
      ...document({ properties: {} }, { type: "object", properties: { video: {} } }),
      paths: {
        "/p": {
          post: {
            requestBody: {
              content: { "application/json": { schema: { $ref: "#/components/schemas/Other" } } },
            },
          },
        },
      },
    };
    const config = buildReplicateModelConfig(ref, doc);
    expect(config.outputType).toBe("image");
    expect(config.ports.map((p) => p.key)).toEqual(["prompt"]);
    expect(
      buildReplicateModelConfig(ref, document({ properties: {} }, { type: "string" })).outputType,
    ).toBe("text");
  });
});
