import { describe, expect, it } from "vitest";
import type { FalModelSearchResponse } from "../fal/FalModelCatalogue";
import { falBrowseConfig } from "./falBrowseConfig";
import { categoriesToAsk, limitPerRequest, mergeReplies } from "./searchPlan";

const page = (ids: string[], rest: Partial<FalModelSearchResponse> = {}) => ({
  models: ids.map((endpoint_id) => ({ endpoint_id })),
  ...rest,
});

describe("the requests of one search", () => {
  it.each([
    ["a chip", "llm", falBrowseConfig.text.categories, ["llm"], 24],
    [
      "an image node",
      undefined,
      falBrowseConfig.image.categories,
      ["text-to-image", "image-to-image"],
      12,
    ],
    ["a text node", undefined, falBrowseConfig.text.categories, falBrowseConfig.text.categories, 5],
    ["no kind", undefined, undefined, [undefined], 24],
  ])("with %s", (_, chip, kind, categories, limit) => {
    const asked = categoriesToAsk(chip, kind);
    expect(asked).toEqual(categories);
    expect(limitPerRequest(asked.length)).toBe(limit);
  });
});

describe("mergeReplies", () => {
  it("lists an endpoint once, at its first category's place", () => {
    const batch = mergeReplies([page(["a", "b"]), page(["b", "c", "a"])]);
    expect(batch.models.map((m) => m.endpoint_id)).toEqual(["a", "b", "c"]);
  });

  it.each<[string, FalModelSearchResponse[], string | undefined, boolean]>([
    [
      "has_more false despite a cursor",
      [page([], { next_cursor: "n", has_more: false })],
      "n",
      false,
    ],
    ["a cursor without has_more", [page([], { next_cursor: "n" })], "n", true],
    ["a null cursor", [page([], { next_cursor: null })], undefined, false],
    [
      "the first non-empty cursor, more from any reply",
      [
        page([], { next_cursor: "", has_more: false }),
        page([], { next_cursor: "second", has_more: false }),
        page([], { has_more: true }),
      ],
      "second",
      true,
    ],
  ])("%s", (_, replies, nextCursor, hasMore) => {
    expect(mergeReplies(replies)).toMatchObject({ nextCursor, hasMore });
  });
});
