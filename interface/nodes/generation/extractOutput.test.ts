import { describe, expect, test } from "vitest";
import { extractOutputText, extractOutputUrl } from "./extractOutput";
import { findMediaUrl, isMediaUrl } from "./mediaUrl";

describe("isMediaUrl", () => {
  test.each([
    ["https://fal.media/files/x", true],
    ["HTTP://EXAMPLE.COM/a", true],
    ["data:image/png;base64,AAA", true],
    ["blob:vellarion://localhost/1", true],
    ["asset://localhost/%2Fa.png", true],
    ["/home/ana/Documents/Vellarion/Outputs/a.PNG", true],
    ["speech.mp3?token=1", true],
    ["clip.webm#t=3", true],
    ["voice.opus", true],
    ["ends in a dot.mp3", true],
    ["a.mp3x", false],
    ["archive.zip", false],
    ["a cat on a mat", false],
    ["", false],
    ["ftp://host/a", false],
  ])("%s → %s", (text, expected) => {
    expect(isMediaUrl(text)).toBe(expected);
  });
});

describe("findMediaUrl", () => {
  test.each([
    ["a text that is one", "https://a/b.png", "https://a/b.png"],
    ["a text that is none", "hello", null],
    [
      "the first of a list",
      ["no", { url: "https://a/1.png" }, "https://a/2.png"],
      "https://a/1.png",
    ],
    [
      "the usual fields first, in their order",
      {
        thumbnail: "https://a/t.png",
        video: { url: "https://a/v.mp4" },
        audio_url: "https://a/s.mp3",
      },
      "https://a/s.mp3",
    ],
    [
      "then every field in order",
      { seed: 4, frames: [{ src: "https://a/f.png" }] },
      "https://a/f.png",
    ],
    [
      "a usual field without a URL is passed over",
      { image: { width: 3 }, other: "x.gif" },
      "x.gif",
    ],
    ["the text comes back unchanged", { url: "https://A/B.PNG" }, "https://A/B.PNG"],
    ["numbers, booleans and null give nothing", [1, true, null], null],
  ])("%s", (_name, value, expected) => {
    expect(findMediaUrl(value)).toBe(expected);
  });
});

describe("extractOutputUrl", () => {
  test.each([
    [
      "a run result with a list of images",
      {
        data: { images: [{ url: "https://a/1.png" }, { url: "https://a/2.png" }] },
        requestId: "r",
      },
      "https://a/1.png",
    ],
    ["a text ending in a dot, mp3 and a query", "tts output.mp3?sig=1", "tts output.mp3?sig=1"],
    ["a plain text", "just words", null],
    ["null", null, null],
    ["a list of texts: its first media URL", ["words", "https://a/x.wav"], "https://a/x.wav"],
    ["a list of texts without one", ["a", "b"], null],
    ["a result holding no media URL", { data: { text: "hi" }, requestId: "r" }, null],
  ])("%s", (_name, value, expected) => {
    expect(extractOutputUrl(value)).toBe(expected);
  });
});

describe("extractOutputText", () => {
  test.each([
    ["a text", "hello", "hello"],
    ["a list of two texts", ["one", "two"], "one\ntwo"],
    ["an empty list", [], ""],
    ["null", null, ""],
    ["a number", 42, ""],
    ["a mixed list", ["a", 1], ""],
    ["an object", { output: "x" }, ""],
  ])("%s", (_name, value, expected) => {
    expect(extractOutputText(value)).toBe(expected);
  });
});
