import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore, whenApiKeysLoaded } from "../../app/settingsStore";
import {
  fetchFalModelConfig,
  searchFalModels,
  type FalModelSearchOptions,
  type FalModelSearchResponse,
} from "../fal/FalModelCatalogue";
import type { ModelConfig } from "../modelConfig";
import { FalModelBrowserDialog } from "./FalModelBrowserDialog";
import type { FalNodeType } from "./falBrowseConfig";

vi.mock("../../app/invoke", () => ({ invoke: async () => null }));
vi.mock("../fal/FalModelCatalogue", () => ({
  searchFalModels: vi.fn(),
  fetchFalModelConfig: vi.fn(),
}));

type Pending = {
  options: FalModelSearchOptions;
  resolve: (page: FalModelSearchResponse) => void;
  reject: (error: unknown) => void;
};
let pending: Pending[];

// Every search waits until the test answers it.
function answer(index: number, ids: string[], rest: Partial<FalModelSearchResponse> = {}) {
  const request = pending[index]!;
  request.resolve({
    models: ids.map((endpoint_id) => ({
      endpoint_id,
      metadata: { description: `About ${endpoint_id}`, category: request.options.category },
    })),
    ...rest,
  });
}

async function settle() {
  await act(async () => {});
}

const asked = () =>
  pending.map(({ options }) => {
    const { query, category, cursor, limit } = options;
    return { query, category, cursor, limit };
  });

const cardTitles = () =>
  screen.queryAllByRole("button").flatMap((button) => {
    const title = button.querySelector("span.truncate");
    return title ? [title.textContent] : [];
  });

const onSelect = vi.fn();

function Harness({ nodeType, startOpen = true }: { nodeType?: FalNodeType; startOpen?: boolean }) {
  const [open, setOpen] = useState(startOpen);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        open browser
      </button>
      <FalModelBrowserDialog
        open={open}
        onOpenChange={setOpen}
        onSelect={onSelect}
        nodeType={nodeType}
      />
    </>
  );
}

function typeQuery(text: string) {
  fireEvent.change(screen.getByRole("textbox"), { target: { value: text } });
}

beforeAll(async () => {
  await whenApiKeysLoaded();
});

beforeEach(() => {
  vi.useFakeTimers();
  pending = [];
  onSelect.mockReset();
  vi.mocked(fetchFalModelConfig).mockReset();
  vi.mocked(searchFalModels).mockReset();
  vi.mocked(searchFalModels).mockImplementation(
    (_key, options) =>
      new Promise((resolve, reject) => {
        pending.push({ options, resolve, reject });
      }),
  );
  useSettingsStore.setState({ falApiKey: "fal-key" });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("FalModelBrowserDialog", () => {
  it("from an image node asks both categories at once, 12 each; a chip narrows to one", async () => {
    render(<Harness nodeType="image" />);
    expect(screen.getByRole("dialog", { name: "Browse Fal Image Models" })).toBeTruthy();
    expect(screen.getByPlaceholderText("Search image models…")).toBeTruthy();
    expect(asked()).toEqual([
      { query: undefined, category: "text-to-image", cursor: undefined, limit: 12 },
      { query: undefined, category: "image-to-image", cursor: undefined, limit: 12 },
    ]);
    expect(vi.mocked(searchFalModels).mock.calls.every(([key]) => key === "fal-key")).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Image To Image" }));
    expect(asked()[2]).toEqual({
      query: undefined,
      category: "image-to-image",
      cursor: undefined,
      limit: 24,
    });
    fireEvent.click(screen.getByRole("button", { name: "Image To Image" }));
    expect(
      asked()
        .slice(3)
        .map((a) => [a.category, a.limit]),
    ).toEqual([
      ["text-to-image", 12],
      ["image-to-image", 12],
    ]);
  });

  it("from the canvas asks once without a category; its chips are the four kinds", () => {
    render(<Harness />);
    screen.getByRole("dialog", { name: "Browse Fal Models" });
    screen.getByPlaceholderText("Search Fal models…");
    expect(asked()).toEqual([
      { query: undefined, category: undefined, cursor: undefined, limit: 24 },
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Audio" }));
    expect(asked()[1]).toMatchObject({ category: "text-to-speech", limit: 24 });
    for (const label of ["Image", "Video", "Text"]) screen.getByRole("button", { name: label });
  });

  it("from a text node asks five categories for five models each", () => {
    render(<Harness nodeType="text" />);
    expect(asked().map((a) => [a.category, a.limit])).toEqual(
      ["text-to-text", "llm", "audio-to-text", "speech-to-text", "video-to-text"].map((c) => [
        c,
        5,
      ]),
    );
    screen.getByRole("button", { name: "Llm" });
  });

  it("waits 400 ms after the last letter; an emptied field searches at once", () => {
    render(<Harness />);
    expect(pending).toHaveLength(1);
    for (const text of ["c", "ca", "cat "]) {
      typeQuery(text);
      act(() => vi.advanceTimersByTime(300));
    }
    expect(pending).toHaveLength(1);
    act(() => vi.advanceTimersByTime(100));
    expect(asked()[1]).toMatchObject({ query: "cat", limit: 24 });
    typeQuery("");
    expect(pending).toHaveLength(3);
    expect(asked()[2]!.query).toBeUndefined();
  });

  it("lists a model found in two categories once, at its first place", async () => {
    render(<Harness nodeType="video" />);
    answer(0, ["a", "shared"]);
    answer(1, ["shared", "b"]);
    await settle();
    expect(cardTitles()).toEqual(["a", "shared", "b"]);
    expect(screen.getAllByText("text-to-video")).toHaveLength(2);
  });

  it("offers more only when a reply says so, and appends the next page", async () => {
    render(<Harness nodeType="image" />);
    answer(0, ["a"], { next_cursor: "c1", has_more: false });
    answer(1, ["b"], { next_cursor: null, has_more: false });
    await settle();
    expect(screen.queryByRole("button", { name: "Load more" })).toBeNull();

    typeQuery("");
    fireEvent.click(screen.getByRole("button", { name: "Image To Image" }));
    answer(2, ["c"], { next_cursor: "c2" });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Load more" }));
    expect(asked()[3]).toEqual({
      query: undefined,
      category: "image-to-image",
      cursor: "c2",
      limit: 24,
    });
    answer(3, ["c", "d"], { has_more: false });
    await settle();
    // Appended as they come: items already listed are not compared.
    expect(cardTitles()).toEqual(["c", "c", "d"]);
    expect(screen.queryByRole("button", { name: "Load more" })).toBeNull();
  });

  it("sends the cursor to every category of the batch", async () => {
    render(<Harness nodeType="audio" />);
    answer(0, ["a"], { next_cursor: "n1", has_more: true });
    answer(1, ["b"], { next_cursor: "n2", has_more: true });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Load more" }));
    expect(
      asked()
        .slice(2)
        .map((a) => [a.category, a.cursor]),
    ).toEqual([
      ["text-to-speech", "n1"],
      ["text-to-audio", "n1"],
    ]);
  });

  it("drops the reply of a page overtaken by a new query", async () => {
    render(<Harness />);
    answer(0, ["first"], { next_cursor: "n", has_more: true });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Load more" }));
    typeQuery("cat");
    act(() => vi.advanceTimersByTime(400));
    answer(2, ["cat-model"]);
    answer(1, ["second-page"]);
    await settle();
    expect(cardTitles()).toEqual(["cat-model"]);
  });

  it("ignores a stale search's reply and keeps loading until the newest answers", async () => {
    render(<Harness />);
    typeQuery("dog");
    act(() => vi.advanceTimersByTime(400));
    answer(0, ["stale"]);
    await settle();
    expect(screen.getByText("Loading models…")).toBeTruthy();
    answer(1, ["dog-model"]);
    await settle();
    expect(cardTitles()).toEqual(["dog-model"]);
  });

  it.each([
    [new Error("Fal model search failed (500)"), "Fal model search failed (500)"],
    ["not an error object", "Search failed"],
  ])("shows a failure in place of the list: %s", async (failure, text) => {
    render(<Harness nodeType="image" />);
    answer(0, ["a"]);
    pending[1]!.reject(failure);
    await settle();
    expect(screen.getByText(text).className).toContain("text-red-400");
    expect(cardTitles()).toEqual([]);
  });

  it("says so when nothing is found", async () => {
    render(<Harness />);
    expect(screen.getByText("Loading models…")).toBeTruthy();
    answer(0, []);
    await settle();
    expect(screen.getByText("No models found")).toBeTruthy();
    expect(screen.getByText("Try a different search term")).toBeTruthy();
  });

  it("without a Fal key asks the user for one and makes no request", () => {
    useSettingsStore.setState({ falApiKey: null });
    render(<Harness nodeType="image" />);
    const dialog = screen.getByRole("dialog");
    within(dialog).getByText("Set your Fal API key in Settings to browse models.");
    expect(searchFalModels).not.toHaveBeenCalled();
    fireEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("starts afresh on every opening", async () => {
    render(<Harness />);
    answer(0, ["a"]);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Video" }));
    typeQuery("x");
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => vi.advanceTimersByTime(400));
    expect(pending).toHaveLength(2);

    fireEvent.click(screen.getByRole("button", { name: "open browser" }));
    expect((screen.getByRole("textbox") as HTMLInputElement).value).toBe("");
    expect(screen.getByRole("button", { name: "Video" }).getAttribute("aria-pressed")).toBe(
      "false",
    );
    expect(asked()[2]).toMatchObject({ query: undefined, category: undefined });
    expect(screen.getByText("Loading models…")).toBeTruthy();
    act(() => vi.advanceTimersByTime(100));
    expect(document.activeElement).toBe(screen.getByRole("textbox"));
  });

  describe("picking a model", () => {
    it("selects a model with a known configuration at once", async () => {
      render(<Harness />);
      answer(0, ["fal-ai/veo3.1"]);
      await settle();
      fireEvent.click(screen.getByRole("button", { name: /fal-ai\/veo3\.1/ }));
      await settle();
      expect(fetchFalModelConfig).not.toHaveBeenCalled();
      expect(onSelect).toHaveBeenCalledExactlyOnceWith({ provider: "fal", id: "fal-ai/veo3.1" });
      expect(screen.queryByRole("dialog")).toBeNull();
    });

    it("fetches an unknown model's configuration first, the cards waiting", async () => {
      let finish!: (config: ModelConfig) => void;
      vi.mocked(fetchFalModelConfig).mockReturnValue(new Promise((resolve) => (finish = resolve)));
      render(<Harness />);
      answer(0, ["fal-ai/new-model", "fal-ai/other"]);
      await settle();
      fireEvent.click(screen.getByRole("button", { name: /fal-ai\/new-model/ }));
      expect(fetchFalModelConfig).toHaveBeenCalledExactlyOnceWith("fal-key", "fal-ai/new-model");
      expect(screen.getByText("Loading schema…")).toBeTruthy();
      const other = screen.getByRole("button", { name: /fal-ai\/other/ }) as HTMLButtonElement;
      expect(other.disabled).toBe(true);
      expect(other.className).toContain("opacity-50");
      expect(onSelect).not.toHaveBeenCalled();
      await act(async () => finish({} as ModelConfig));
      expect(onSelect).toHaveBeenCalledExactlyOnceWith({ provider: "fal", id: "fal-ai/new-model" });
      expect(screen.queryByRole("dialog")).toBeNull();
    });

    it("selects the model even when its configuration cannot be fetched", async () => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
      const failure = new Error("No OpenAPI schema found for fal-ai/new-model");
      vi.mocked(fetchFalModelConfig).mockRejectedValue(failure);
      render(<Harness />);
      answer(0, ["fal-ai/new-model"]);
      await settle();
      fireEvent.click(screen.getByRole("button", { name: /fal-ai\/new-model/ }));
      await settle();
      expect(warn).toHaveBeenCalledWith("Failed to fetch Fal model schema:", failure);
      expect(onSelect).toHaveBeenCalledExactlyOnceWith({ provider: "fal", id: "fal-ai/new-model" });
      warn.mockRestore();
    });
  });
});
