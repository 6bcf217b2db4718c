import { describe, expect, test, vi } from "vitest";
import { textCatalogue } from "../../models/catalogue/textCatalogue";
import type { ModelConfig } from "../../models/modelConfig";
import { notAMediaFileMessage } from "../fal/localFile";
import {
  addRouterFields,
  extractResultText,
  MEDIA_REUPLOAD_NEEDED,
  prepareTextMediaValue,
  reshapeRouterMedia,
  textNodeEndpoint,
  textOutcome,
  textProgress,
} from "./textRunRules";
import { llmOutputSchema } from "./llmOutputSchema";

const router = textCatalogue.find((config) => config.id === "gemini-3-pro")!;
const visionOnly = textCatalogue.find((config) => config.id === "gpt-5.2")!;
const plain: ModelConfig = { ...router, routerModel: undefined };

describe("router input", () => {
  test("the router is told the model and asked to reason; a plain model is not", () => {
    expect(addRouterFields({ prompt: "p" }, router)).toEqual({
      prompt: "p",
      model: "google/gemini-3-pro-preview",
      reasoning: true,
    });
    expect(addRouterFields({ prompt: "p" }, plain)).toEqual({ prompt: "p" });
    expect(addRouterFields({ prompt: "p" }, undefined)).toEqual({ prompt: "p" });
  });

  test.each([
    ["one image", { image_url: "https://a.png" }, { image_urls: ["https://a.png"] }],
    [
      "a list of images is kept before a single one",
      { image_urls: ["https://b.png"], image_url: "https://a.png" },
      { image_urls: ["https://b.png"] },
    ],
    [
      "a null list gives way to the single value",
      { image_urls: null, image_url: "https://a.png" },
      { image_urls: ["https://a.png"] },
    ],
    ["one video", { video_url: "https://v.mp4" }, { video_urls: ["https://v.mp4"] }],
    ["one audio", { audio_url: "https://s.mp3" }, { audio_url: "https://s.mp3" }],
    [
      "a list of audio gives its first",
      { audio_urls: ["https://1.mp3", "https://2.mp3"] },
      { audio_url: "https://1.mp3" },
    ],
    ["an empty image list is dropped", { image_urls: [] }, {}],
    ["an empty audio list is dropped", { audio_urls: [] }, {}],
    ["no media", {}, {}],
  ])("%s", (_name, media, reshaped) => {
    expect(reshapeRouterMedia({ prompt: "p", ...media }, router)).toEqual({
      prompt: "p",
      ...reshaped,
    });
  });

  test("a plain text model's media keys stay as they are", () => {
    const input = { prompt: "p", image_url: "https://a.png" };
    expect(reshapeRouterMedia(input, plain)).toEqual(input);
  });
});

describe("endpoint", () => {
  const choose = (config: ModelConfig | undefined, media: Record<string, string | string[]>) =>
    textNodeEndpoint({ config, modelEndpoint: "own/endpoint", media });

  test.each([
    ["nothing wired", router, {}, "openrouter/router"],
    ["an image", router, { image_url: "u" }, "openrouter/router/vision"],
    ["a list of images", router, { image_urls: ["u"] }, "openrouter/router/vision"],
    ["a video", router, { video_url: "u" }, "openrouter/router/video"],
    ["audio", router, { audio_url: "u" }, "openrouter/router/audio"],
    ["video before images", router, { image_url: "u", video_url: "v" }, "openrouter/router/video"],
    ["images before audio", router, { audio_url: "a", image_url: "u" }, "openrouter/router/vision"],
    ["a video without its route", visionOnly, { video_url: "v" }, "openrouter/router"],
    ["a plain model", plain, { image_url: "u" }, "own/endpoint"],
    ["no configuration", undefined, {}, "own/endpoint"],
  ])("%s", (_name, config, media, endpoint) => {
    expect(choose(config, media)).toBe(endpoint);
  });

  test("an edit endpoint is never used", () => {
    expect(choose({ ...plain, editEndpoint: "edit/here" }, { image_url: "u" })).toBe(
      "own/endpoint",
    );
  });
});

test.each([
  [undefined, 0.4],
  ["IN_QUEUE", 0.2],
  ["in_queue", 0.2],
  ["IN_PROGRESS", 0.6],
  ["COMPLETED", 1],
  ["SOMETHING", 0.4],
])("the queue status %s moves the progress to %d", (status, progress) => {
  expect(textProgress(status === undefined ? {} : { status })).toBe(progress);
});

test.each([
  ["an output text, other fields beside it", { output: "# Hi", usage: {} }, true],
  ["an output list of texts", { output: ["one", "two"] }, true],
  ["an empty output list", { output: [] }, true],
  ["an output number", { output: 42 }, false],
  ["an output list holding a number", { output: ["one", 2] }, false],
  ["no output", { text: "t" }, false],
  ["a list", [{ output: "x" }], false],
  ["a text", "output", false],
  ["null", null, false],
])("llmOutputSchema with %s: %s", (_name, payload, matches) => {
  expect(llmOutputSchema.safeParse(payload).success).toBe(matches);
});

describe("result text", () => {
  const wrap = (data: unknown) => ({ data, requestId: "r" });
  test.each([
    ["a list of texts under output", wrap({ output: ["one", "two"] }), "one\ntwo"],
    ["a text under output", wrap({ output: "# Hi", usage: {} }), "# Hi"],
    ["an empty list under output", wrap({ output: [] }), ""],
    ["a null text before a content text", wrap({ text: null, content: "c" }), "c"],
    ["the first text field", wrap({ transcript: "t", content: "c" }), "t"],
    ["a number under output", wrap({ output: 42 }), JSON.stringify({ output: 42 }, null, 2)],
    ["no text field", wrap({ foo: 1 }), '{\n  "foo": 1\n}'],
    ["a payload that is a text", wrap("plain"), "plain"],
    ["a payload that is a number", wrap(7), "7"],
    ["a value that is no run result", { output: "direct" }, "direct"],
  ])("%s", (_name, result, text) => {
    expect(extractResultText(result)).toBe(text);
  });

  test("a text is saved and stays the output; an empty one is neither saved", () => {
    const outcome = textOutcome(wrap({ output: "hello" }));
    expect(outcome.patch).toEqual({ text: "hello" });
    expect(outcome.save?.output).toBe("hello");
    expect(outcome.save?.savedPatch("/saved.txt")).toEqual({ lastSavedPath: "/saved.txt" });
    expect(textOutcome(wrap({ output: [] })).save).toBeNull();
  });

  test("half a character in the answer becomes U+FFFD, in the output and what is saved", () => {
    const outcome = textOutcome(wrap({ output: "Here is a smile \ud83d" }));
    expect(outcome.patch).toEqual({ text: "Here is a smile \ufffd" });
    expect(outcome.save?.output).toBe("Here is a smile \ufffd");
    expect(outcome.save?.stillShown({ kind: "TextNode", text: "Here is a smile \ufffd" })).toBe(
      true,
    );
  });
});

describe("wired media", () => {
  const upload = vi.fn(async (value: string) => `https://cdn.test/${value.split("/").at(-1)}`);
  const tools = { upload, signal: new AbortController().signal };
  const value = (url: string, sourceKind: string | null = "ImageNode") => ({
    url,
    signature: null,
    sourceKind,
  });

  test.each([
    ["https://fal.media/a.png", "https://fal.media/a.png"],
    ["http://x/a.png", "http://x/a.png"],
    ["data:image/png;base64,AAAA", "data:image/png;base64,AAAA"],
    ["/home/u/Documents/Vellarion/Outputs/a.png", "https://cdn.test/a.png"],
  ])("%s is sent as %s", async (wired, sent) => {
    upload.mockClear();
    await expect(prepareTextMediaValue(value(wired), tools)).resolves.toBe(sent);
    expect(upload).toHaveBeenCalledTimes(wired.startsWith("/") ? 1 : 0);
  });

  test("a blob address must be uploaded again; a text node's text is not read as a file", async () => {
    await expect(prepareTextMediaValue(value("blob:vellarion://x/1"), tools)).rejects.toThrow(
      MEDIA_REUPLOAD_NEEDED,
    );
    await expect(prepareTextMediaValue(value("/etc/passwd", "TextNode"), tools)).rejects.toThrow(
      notAMediaFileMessage("/etc/passwd"),
    );
  });
});
