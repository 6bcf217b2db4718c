import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../../app/invoke";
import { dynamicModelConfigCache } from "../modelConfigCache";
import { fetchReplicateModelConfig, replicateCacheKey } from "./fetchReplicateModelConfig";

vi.mock("../../app/invoke", () => ({ invoke: vi.fn() }));

const schema = {
  components: {
    schemas: { Input: { properties: { prompt: { type: "string" }, seed: { type: "integer" } } } },
  },
};

beforeEach(() => {
  vi.mocked(invoke).mockReset();
});

afterEach(() => {
  dynamicModelConfigCache.clear();
  localStorage.clear();
});

describe("fetchReplicateModelConfig", () => {
  it("caches under owner/name", () => {
    expect(replicateCacheKey("a", "b")).toBe("a/b");
  });

  it("asks for the version when the model reply carries no document", async () => {
    vi.mocked(invoke)
      .mockResolvedValueOnce({
        description: "d",
        latest_version: { id: "v7", openapi_schema: null },
      })
      .mockResolvedValueOnce({ openapi_schema: schema });
    const config = await fetchReplicateModelConfig("r8", "a", "b");
    expect(vi.mocked(invoke).mock.calls).toEqual([
      ["replicate_get_model", { req: { api_key: "r8", owner: "a", name: "b" } }],
      [
        "replicate_get_model_version",
        { req: { api_key: "r8", owner: "a", name: "b", version_id: "v7" } },
      ],
    ]);
    expect(config.model).toEqual({ owner: "a", name: "b", version: "v7" });
    expect(config.parameters.map((p) => p.key)).toEqual(["seed"]);
    expect(dynamicModelConfigCache.get("a/b")).toBe(config);

    expect(await fetchReplicateModelConfig("r8", "a", "b")).toBe(config);
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it("does not ask for a version called latest", async () => {
    vi.mocked(invoke).mockResolvedValueOnce({ latest_version: {} });
    await expect(fetchReplicateModelConfig("r8", "a", "b")).rejects.toThrow(
      "No schema found for a/b",
    );
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("fails with the backend's error text as it is", async () => {
    vi.mocked(invoke).mockRejectedValueOnce("Replicate API error: 404 Not Found - {}");
    await expect(fetchReplicateModelConfig("r8", "a", "b")).rejects.toThrow(
      new Error("Replicate API error: 404 Not Found - {}"),
    );
    expect(dynamicModelConfigCache.size).toBe(0);
  });
});
