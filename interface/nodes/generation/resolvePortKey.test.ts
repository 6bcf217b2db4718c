import { describe, expect, test } from "vitest";
import type { ModelPort } from "../../models/modelConfig";
import { mediaInputPort, resolvePortKey } from "./resolvePortKey";

const port = (key: string, type: ModelPort["type"], array?: boolean): ModelPort => ({
  key,
  label: key,
  type,
  ...(array && { array }),
});

const imageModel = [port("prompt", "text"), port("image_urls", "image", true)];
const videoModel = [port("prompt", "text"), port("image_url", "image"), port("video_url", "video")];
const twoText = [port("prompt", "text"), port("system_prompt", "text")];

describe("resolvePortKey", () => {
  test.each([
    ["an exact key", "image_urls", imageModel, "image_urls"],
    ["a key the port's key begins with", "image", imageModel, "image_urls"],
    ["a key that begins with the port's key", "image_url_extra", videoModel, "image_url"],
    ["the empty key: the first port", "", videoModel, "prompt"],
    ["the only media port", "refs", imageModel, "image_urls"],
    ["two media ports and no match: the key itself", "refs", videoModel, "refs"],
    ["only text ports: the key itself", "refs", twoText, "refs"],
    ["no configuration: every key unchanged", "image", [], "image"],
    [
      "a prefix match of any type wins over the only media port",
      "sys",
      [...twoText, port("image_url", "image")],
      "system_prompt",
    ],
  ])("%s", (_name, key, ports, expected) => {
    expect(resolvePortKey(key, ports)).toBe(expected);
  });
});

describe("mediaInputPort", () => {
  test.each([
    ["an exact key", "video_url", videoModel, "video_url"],
    ["a prefix among the media ports", "image", videoModel, "image_url"],
    [
      "text ports are passed over by the prefix",
      "prompt_image",
      [port("prompt", "text"), port("mask", "image"), port("ref", "image")],
      undefined,
    ],
    ["the only media port", "anything", imageModel, "image_urls"],
    ["none", "refs", videoModel, undefined],
  ])("%s", (_name, key, ports, expected) => {
    expect(mediaInputPort(key, ports)?.key).toBe(expected);
  });
});
