import { describe, expect, it } from "vitest";
import { thumbnailUrl } from "./thumbnailUrl";

describe("thumbnailUrl", () => {
  it.each([
    ["https://fal.media/files/a.jpg", "https://fal.media/files/a.jpg?width=320&quality=60"],
    ["https://x.test/a.webp?v=2", "https://x.test/a.webp?v=2&width=320&quality=60"],
    ["https://x.test/a.webp?quality=90&v=2", "https://x.test/a.webp?quality=60&v=2&width=320"],
    ["https://x.test/a.webp?width=640&quality=90", "https://x.test/a.webp?width=640&quality=90"],
    ["/relative/a.png", "/relative/a.png"],
    ["not a url", "not a url"],
  ])("%s", (src, expected) => {
    expect(thumbnailUrl(src)).toBe(expected);
  });
});
