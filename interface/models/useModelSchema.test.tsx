import { act, renderHook } from "@testing-library/react";
import { StrictMode, type ReactNode } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore, whenApiKeysLoaded } from "../app/settingsStore";
import { imageCatalogue } from "./catalogue/imageCatalogue";
import { fetchFalModelConfig, fetchFalModelConfigWithEdit } from "./fal/FalModelCatalogue";
import type { ModelConfig } from "./modelConfig";
import { dynamicModelConfigCache } from "./modelConfigCache";
import type { ModelRef } from "./modelRef";
import { fetchReplicateModelConfig } from "./replicate/fetchReplicateModelConfig";
import { useModelSchema } from "./useModelSchema";

// No credential store: the tests set the keys themselves.
vi.mock("../app/invoke", () => ({ invoke: async () => null }));
vi.mock("./fal/FalModelCatalogue", () => ({
  fetchFalModelConfig: vi.fn(),
  fetchFalModelConfigWithEdit: vi.fn(),
}));
vi.mock("./replicate/fetchReplicateModelConfig", () => ({ fetchReplicateModelConfig: vi.fn() }));

// A fetch that settles when the test says so.
function deferred() {
  let resolve!: (config: ModelConfig) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<ModelConfig>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const withParameters = (ref: ModelRef): ModelConfig => ({
  id: "x",
  label: "x",
  description: "",
  model: ref,
  outputType: "image",
  promptKey: "prompt",
  ports: [],
  parameters: [{ key: "seed", label: "Seed", type: "number" }],
});

const nanoBanana: ModelRef = { provider: "fal", id: "fal-ai/nano-banana" };
const flux: ModelRef = { provider: "fal", id: "fal-ai/flux/dev" };
const veo: ModelRef = { provider: "fal", id: "fal-ai/veo3.1" };

function mount(initial: ModelRef, wrapper?: (props: { children: ReactNode }) => ReactNode) {
  return renderHook(({ model }: { model: ModelRef }) => useModelSchema(model), {
    initialProps: { model: initial },
    wrapper,
  });
}

beforeAll(async () => {
  await whenApiKeysLoaded();
});

beforeEach(() => {
  vi.mocked(fetchFalModelConfig).mockReset();
  vi.mocked(fetchFalModelConfigWithEdit).mockReset();
  vi.mocked(fetchReplicateModelConfig).mockReset();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  useSettingsStore.setState({ falApiKey: "fal-key", replicateApiKey: null });
});

afterEach(() => {
  dynamicModelConfigCache.clear();
  vi.mocked(console.warn).mockRestore();
});

describe("useModelSchema", () => {
  it("fetches a curated model with an edit endpoint once through the edit merge", async () => {
    const fetch = deferred();
    vi.mocked(fetchFalModelConfigWithEdit).mockReturnValue(fetch.promise);
    const { result, rerender, unmount } = mount(nanoBanana);
    rerender({ model: { ...nanoBanana } });
    const entry = imageCatalogue.find((e) => e.id === "nano-banana")!;
    expect(fetchFalModelConfigWithEdit).toHaveBeenCalledExactlyOnceWith(
      "fal-key",
      "fal-ai/nano-banana",
      "fal-ai/nano-banana/edit",
      entry,
    );
    expect(result.current).toBe(0);

    const imported = withParameters(nanoBanana);
    dynamicModelConfigCache.set("fal:fal-ai/nano-banana", imported);
    await act(async () => fetch.resolve(imported));
    expect(result.current).toBe(1);
    unmount();

    // With parameters in the cache, later mounts fetch nothing.
    mount(nanoBanana);
    expect(fetchFalModelConfigWithEdit).toHaveBeenCalledTimes(1);
    expect(fetchFalModelConfig).not.toHaveBeenCalled();
  });

  it("never fetches a curated model that has parameters", () => {
    mount(veo);
    expect(fetchFalModelConfig).not.toHaveBeenCalled();
    expect(fetchFalModelConfigWithEdit).not.toHaveBeenCalled();
  });

  it("fetches any other Fal model by its id", () => {
    vi.mocked(fetchFalModelConfig).mockReturnValue(deferred().promise);
    mount({ ...flux, version: "ignored" });
    expect(fetchFalModelConfig).toHaveBeenCalledExactlyOnceWith("fal-key", "fal-ai/flux/dev");
  });

  it("fetches the models met before the Fal key once the key arrives", async () => {
    useSettingsStore.setState({ falApiKey: null });
    const fetch = deferred();
    vi.mocked(fetchFalModelConfig).mockReturnValue(fetch.promise);
    vi.mocked(fetchFalModelConfigWithEdit).mockReturnValue(deferred().promise);
    const { result } = mount(flux);
    mount(nanoBanana);
    expect(fetchFalModelConfig).not.toHaveBeenCalled();
    expect(fetchFalModelConfigWithEdit).not.toHaveBeenCalled();

    act(() => useSettingsStore.setState({ falApiKey: "late" }));
    expect(fetchFalModelConfig).toHaveBeenCalledExactlyOnceWith("late", "fal-ai/flux/dev");
    expect(vi.mocked(fetchFalModelConfigWithEdit).mock.calls.map((call) => call[1])).toEqual([
      "fal-ai/nano-banana",
    ]);
    await act(async () => fetch.resolve(withParameters(flux)));
    expect(result.current).toBe(1);
    // A later change of the key asks for nothing again.
    act(() => useSettingsStore.setState({ falApiKey: "other" }));
    expect(fetchFalModelConfig).toHaveBeenCalledTimes(1);
  });

  it("a failure is a warning and the number stays; the same model is not asked again", async () => {
    const fetch = deferred();
    vi.mocked(fetchFalModelConfig).mockReturnValue(fetch.promise);
    const { result, rerender } = mount(flux);
    const error = new Error("No OpenAPI schema found for fal-ai/flux/dev");
    await act(async () => fetch.reject(error));
    expect(console.warn).toHaveBeenCalledWith("Failed to fetch Fal model schema:", error);
    expect(result.current).toBe(0);
    rerender({ model: { ...flux } });
    expect(fetchFalModelConfig).toHaveBeenCalledTimes(1);
  });

  it("a fetch overtaken by another model, or by unmounting, does not count", async () => {
    const first = deferred();
    const second = deferred();
    vi.mocked(fetchFalModelConfig)
      .mockReturnValueOnce(first.promise)
      .mockReturnValueOnce(second.promise);
    const { result, rerender, unmount } = mount(flux);
    rerender({ model: { provider: "fal", id: "fal-ai/other" } });
    await act(async () => first.resolve(withParameters(flux)));
    expect(result.current).toBe(0);
    await act(async () => second.resolve(withParameters(flux)));
    expect(result.current).toBe(1);

    const third = deferred();
    vi.mocked(fetchFalModelConfig).mockReturnValueOnce(third.promise);
    rerender({ model: { provider: "fal", id: "fal-ai/third" } });
    unmount();
    await act(async () => third.resolve(withParameters(flux)));
    expect(result.current).toBe(1);
  });

  it("a key that changes before the fetch settles makes it not count", async () => {
    const fetch = deferred();
    vi.mocked(fetchFalModelConfig).mockReturnValue(fetch.promise);
    const { result } = mount(flux);
    act(() => useSettingsStore.setState({ replicateApiKey: "r8" }));
    await act(async () => fetch.resolve(withParameters(flux)));
    expect(result.current).toBe(0);
    expect(fetchFalModelConfig).toHaveBeenCalledTimes(1);
  });

  it("counts the arrival under React's development remount", async () => {
    const fetch = deferred();
    vi.mocked(fetchFalModelConfig).mockReturnValue(fetch.promise);
    const { result } = mount(flux, StrictMode);
    await act(async () => fetch.resolve(withParameters(flux)));
    expect(fetchFalModelConfig).toHaveBeenCalledTimes(1);
    expect(result.current).toBe(1);
  });

  describe("Replicate models", () => {
    it("wait for a token, then fetch by owner and name whatever the version", async () => {
      const fetch = deferred();
      vi.mocked(fetchReplicateModelConfig).mockReturnValue(fetch.promise);
      const { result } = mount({ provider: "replicate", id: "acme/maker", version: "v3" });
      expect(fetchReplicateModelConfig).not.toHaveBeenCalled();
      act(() => useSettingsStore.setState({ replicateApiKey: "r8" }));
      expect(fetchReplicateModelConfig).toHaveBeenCalledExactlyOnceWith("r8", "acme", "maker");
      await act(async () => fetch.resolve(withParameters(flux)));
      expect(result.current).toBe(1);
    });

    it("warn in their own words on failure", async () => {
      useSettingsStore.setState({ replicateApiKey: "r8" });
      vi.mocked(fetchReplicateModelConfig).mockRejectedValue(new Error("Replicate API error"));
      mount({ owner: "acme", name: "maker", version: "v1" });
      await act(async () => {});
      expect(console.warn).toHaveBeenCalledWith(
        "Failed to fetch model schema:",
        new Error("Replicate API error"),
      );
    });

    it.each<ModelRef>([
      { owner: "", name: "", version: "" },
      { provider: "replicate", id: "no-slash" },
      { owner: "acme", name: "", version: "v1" },
    ])("make no request for %o", (model) => {
      useSettingsStore.setState({ replicateApiKey: "r8" });
      mount(model);
      expect(fetchReplicateModelConfig).not.toHaveBeenCalled();
    });
  });
});
