import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { falRegistryBase } from "../../app/serviceAddresses";
import { imageCatalogue } from "../catalogue/imageCatalogue";
import { videoCatalogue } from "../catalogue/videoCatalogue";
import type { ModelConfig } from "../modelConfig";
import { dynamicModelConfigCache, MODEL_CONFIG_CACHE_STORAGE_KEY } from "../modelConfigCache";
import {
  fetchFalModelConfig,
  fetchFalModelConfigWithEdit,
  getFalModel,
  searchFalModels,
} from "./FalModelCatalogue";

type Reply = { status?: number; body: unknown };
let replies: (url: URL) => Reply;
const fetchMock = vi.fn(async (input: string, _init?: RequestInit) => {
  const { status = 200, body } = replies(new URL(input));
  return new Response(typeof body === "string" ? body : JSON.stringify(body), { status });
});

beforeEach(() => {
  vi.stubGlobal("fetch", fetchMock);
  fetchMock.mockClear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  dynamicModelConfigCache.clear();
  localStorage.clear();
});

// A registry that knows these endpoints, each with its document.
function registry(documents: Record<string, unknown>) {
  replies = (url) => {
    const id = url.searchParams.get("endpoint_id") ?? "";
    const document = documents[id];
    const models =
      document === undefined
        ? []
        : [
            {
              endpoint_id: id,
              metadata: { display_name: `Name of ${id}`, description: `About ${id}` },
              ...(document !== null && { openapi: document }),
            },
          ];
    return { body: { models, has_more: false } };
  };
}

function inputs(properties: Record<string, unknown>, required: string[] = []) {
  return { components: { schemas: { Input: { properties, required } } } };
}

const expansionError = { error: { code: "expansion_failed", message: "not available" } };

describe("searchFalModels", () => {
  beforeEach(() => {
    replies = () => ({ body: { models: [] } });
  });

  it("asks with the options in their order, form-encoded, and the key", async () => {
    await searchFalModels("secret-key", {
      expandOpenApi: true,
      endpointId: "fal-ai/flux/dev",
      limit: 5,
      cursor: "c2",
      category: "text-to-image",
      query: "a cat & dog",
    });
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(url).toBe(
      `${falRegistryBase}?q=a+cat+%26+dog&category=text-to-image&cursor=c2&limit=5` +
        "&endpoint_id=fal-ai%2Fflux%2Fdev&expand=openapi-3.0",
    );
    expect(init?.headers).toEqual({ Authorization: "Key secret-key" });
  });

  it("leaves out empty options", async () => {
    await searchFalModels("k", { query: "", limit: 0, expandOpenApi: false, cursor: "" });
    expect(fetchMock.mock.calls[0]![0]).toBe(falRegistryBase);
  });

  it("fails on a status outside 2xx with its code", async () => {
    replies = () => ({ status: 401, body: { detail: "no" } });
    await expect(searchFalModels("k", {})).rejects.toThrow("Fal model search failed (401)");
  });

  it.each([
    ["no models", { next_cursor: null }],
    ["an entry without id", { models: [{ metadata: {} }] }],
    [
      "a text where a list of tags goes",
      { models: [{ endpoint_id: "a", metadata: { tags: "x" } }] },
    ],
    ["a document that is a list", { models: [{ endpoint_id: "a", openapi: [] }] }],
  ])("fails on a reply with %s", async (_, body) => {
    replies = () => ({ body });
    await expect(searchFalModels("k", {})).rejects.toThrow(Error);
  });

  it("fails on a body that is not JSON", async () => {
    replies = () => ({ body: "<html>" });
    await expect(searchFalModels("k", {})).rejects.toThrow();
  });

  it("drops keys it does not know and takes nulls in metadata as absent", async () => {
    replies = () => ({
      body: {
        models: [
          {
            endpoint_id: "fal-ai/a",
            metadata: {
              display_name: "A",
              description: null,
              thumbnail_url: null,
              tags: null,
              kind: "inference",
              group: { key: "g" },
            },
            extra: 1,
          },
          { endpoint_id: "fal-ai/b", metadata: null },
        ],
        next_cursor: null,
        has_more: true,
        total: 2,
      },
    });
    const page = await searchFalModels("k", {});
    expect(JSON.parse(JSON.stringify(page))).toEqual({
      models: [
        { endpoint_id: "fal-ai/a", metadata: { display_name: "A" } },
        { endpoint_id: "fal-ai/b" },
      ],
      next_cursor: null,
      has_more: true,
    });
  });
});

describe("getFalModel", () => {
  it("asks for one entry of that endpoint, with its document when told to", async () => {
    registry({ "fal-ai/a": inputs({}) });
    expect((await getFalModel("k", "fal-ai/a"))?.endpoint_id).toBe("fal-ai/a");
    expect(await getFalModel("k", "fal-ai/missing", { expandOpenApi: true })).toBeUndefined();
    const urls = fetchMock.mock.calls.map(([url]) => new URL(url).search);
    expect(urls).toEqual([
      "?limit=1&endpoint_id=fal-ai%2Fa",
      "?limit=1&endpoint_id=fal-ai%2Fmissing&expand=openapi-3.0",
    ]);
  });
});

describe("fetchFalModelConfig", () => {
  it("converts the document, caches it and stores the cache", async () => {
    registry({ "fal-ai/a": inputs({ prompt: { type: "string" }, seed: { type: "integer" } }) });
    const config = await fetchFalModelConfig("k", "fal-ai/a");
    expect(config).toMatchObject({
      label: "Name of fal-ai/a",
      description: "About fal-ai/a",
      parameters: [{ key: "seed", type: "number", step: 1 }],
    });
    expect(dynamicModelConfigCache.get("fal:fal-ai/a")).toBe(config);
    const stored = JSON.parse(localStorage.getItem(MODEL_CONFIG_CACHE_STORAGE_KEY)!);
    expect(stored["fal:fal-ai/a"].config).toEqual(config);
    expect(new URL(fetchMock.mock.calls[0]![0]).searchParams.get("expand")).toBe("openapi-3.0");

    // Answered from the cache from now on.
    expect(await fetchFalModelConfig("k", "fal-ai/a")).toBe(config);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["no entry", "fal-ai/missing", "No OpenAPI schema found for fal-ai/missing"],
    ["an entry without document", "fal-ai/bare", "No OpenAPI schema found for fal-ai/bare"],
    [
      "an expansion error",
      "fal-ai/broken",
      'OpenAPI expansion failed for fal-ai/broken: {"code":"expansion_failed","message":"not available"}',
    ],
  ])("fails on %s and caches nothing", async (_, id, message) => {
    registry({ "fal-ai/bare": null, "fal-ai/broken": expansionError });
    await expect(fetchFalModelConfig("k", id)).rejects.toThrow(message);
    expect(dynamicModelConfigCache.size).toBe(0);
    expect(localStorage.getItem(MODEL_CONFIG_CACHE_STORAGE_KEY)).toBeNull();
  });
});

describe("fetchFalModelConfigWithEdit", () => {
  const nanoBananaPro = imageCatalogue[0]!;
  const mainDocument = inputs(
    {
      prompt: { type: "string" },
      image_urls: { type: "array", items: { format: "uri" } },
      seed: { type: "integer" },
    },
    ["prompt"],
  );
  const editDocument = inputs(
    {
      prompt: { type: "string" },
      image_url: { type: "string", format: "uri" },
      mask_url: { type: "string" },
      seed: { type: "number" },
      strength: { type: "number" },
    },
    ["image_url", "mask_url"],
  );

  it("asks for both endpoints at once and merges them into the curated entry", async () => {
    registry({
      "fal-ai/nano-banana-pro": mainDocument,
      "fal-ai/nano-banana-pro/edit": editDocument,
    });
    const before = structuredClone(nanoBananaPro);
    let inFlight = 0;
    let mostInFlight = 0;
    fetchMock.mockImplementation(async (input: string) => {
      inFlight += 1;
      mostInFlight = Math.max(mostInFlight, inFlight);
      await new Promise((resolve) => setTimeout(resolve, 0));
      inFlight -= 1;
      return Response.json(replies(new URL(input)).body);
    });

    const config = await fetchFalModelConfigWithEdit(
      "k",
      "fal-ai/nano-banana-pro",
      "fal-ai/nano-banana-pro/edit",
      nanoBananaPro,
    );
    expect(mostInFlight).toBe(2);
    expect(config.ports.map((p) => [p.key, p.type, p.required])).toEqual([
      ["prompt", "text", undefined],
      ["image_urls", "image", false],
      ["mask_url", "image", false],
    ]);
    expect(config.parameters.map((p) => [p.key, p.step])).toEqual([
      ["seed", 1],
      ["strength", undefined],
    ]);
    expect(config).toMatchObject({
      id: nanoBananaPro.id,
      label: nanoBananaPro.label,
      description: nanoBananaPro.description,
      model: nanoBananaPro.model,
      editEndpoint: "fal-ai/nano-banana-pro/edit",
      promptKey: "prompt",
      outputType: "image",
    });
    expect(dynamicModelConfigCache.get("fal:fal-ai/nano-banana-pro")).toBe(config);
    // The catalogue's own entry is as it was.
    expect(nanoBananaPro).toEqual(before);
    expect(config.ports[0]).not.toBe(nanoBananaPro.ports[0]);
  });

  it("keeps the curated entry's routing keys", async () => {
    const veo = videoCatalogue.find((entry) => entry.id === "veo-3.1")!;
    const doc = inputs({ prompt: { type: "string" }, image_url: { type: "string" } }, [
      "image_url",
    ]);
    registry({ "fal-ai/veo3.1": doc, [veo.editEndpoint!]: doc });
    const config = await fetchFalModelConfigWithEdit("k", "fal-ai/veo3.1", veo.editEndpoint!, veo);
    expect(config.videoEndpoint).toBe(veo.videoEndpoint);
    expect(config.previewAspectRatioKey).toBe("aspect_ratio");
    expect(config.ports.find((p) => p.key === "image_url")?.required).toBe(false);
  });

  it("takes one document for both roles; an expansion error counts as none", async () => {
    registry({
      "fal-ai/nano-banana-pro": expansionError,
      "fal-ai/nano-banana-pro/edit": editDocument,
    });
    const config = await fetchFalModelConfigWithEdit(
      "k",
      "fal-ai/nano-banana-pro",
      "fal-ai/nano-banana-pro/edit",
      nanoBananaPro,
    );
    expect(config.ports.map((p) => p.key)).toEqual(["prompt", "image_urls", "mask_url"]);
    expect(config.parameters.map((p) => p.key)).toEqual(["seed", "strength"]);
  });

  it("fails when neither endpoint has a usable document, and caches nothing", async () => {
    registry({ "fal-ai/nano-banana-pro": expansionError });
    await expect(
      fetchFalModelConfigWithEdit(
        "k",
        "fal-ai/nano-banana-pro",
        "fal-ai/nano-banana-pro/edit",
        nanoBananaPro,
      ),
    ).rejects.toThrow(
      "No OpenAPI schema found for fal-ai/nano-banana-pro or fal-ai/nano-banana-pro/edit",
    );
    expect(dynamicModelConfigCache.size).toBe(0);
  });

  it("answers a cached configuration without asking", async () => {
    const cached = { ...nanoBananaPro, parameters: [] } as ModelConfig;
    dynamicModelConfigCache.set("fal:fal-ai/nano-banana-pro", cached);
    expect(
      await fetchFalModelConfigWithEdit("k", "fal-ai/nano-banana-pro", "x/edit", nanoBananaPro),
    ).toBe(cached);
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
