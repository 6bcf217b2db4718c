import { describe, expect, test } from "vitest";
import type { WorkflowEdge } from "../../editor/types";
import { markdownLinkAction } from "./markdownLinks";
import { connectedRouterKeys, disabledRouterKeys } from "./routerMediaHandles";
import { countWords, formatWordCount } from "./wordCount";

test.each([
  ["  three \n  words   here  ", 3],
  ["one", 1],
  ["", 0],
  [" \t\n ", 0],
  [undefined, 0],
])("%j counts %d words", (text, count) => {
  expect(countWords(text)).toBe(count);
});

test("the count is shown in the locale's format, with 'words' for one too", () => {
  expect(formatWordCount(1)).toBe("1 words");
  expect(formatWordCount(12345)).toBe(`${(12345).toLocaleString()} words`);
});

describe("router media handles", () => {
  const into = (port: string, target = "t"): WorkflowEdge => ({
    id: `${port}-${target}`,
    source: "s",
    target,
    targetHandle: `port:${port}`,
    type: "output",
    data: {},
  });

  test.each([
    ["nothing", [], []],
    ["an image", [into("image_url")], ["video_url", "audio_url"]],
    ["an image and a video", [into("image_url"), into("video_url")], ["audio_url"]],
    ["all three", [into("image_url"), into("video_url"), into("audio_url")], []],
    ["only other ports", [into("prompt"), into("image_urls")], []],
    ["edges into another node", [into("image_url", "other")], []],
  ])("%s connected: disables %j", (_name, edges, disabled) => {
    expect([...disabledRouterKeys(connectedRouterKeys("t", edges))]).toEqual(disabled);
  });
});

test.each([
  ["https://example.com/a?b=1", { type: "open", url: "https://example.com/a?b=1" }],
  ["HTTP://example.com", { type: "open", url: "HTTP://example.com" }],
  ["mailto:me@example.com", { type: "open", url: "mailto:me@example.com" }],
  ["#user-content-fn-1", { type: "scroll", id: "user-content-fn-1" }],
  ["/settings", { type: "none" }],
  ["../index.html", { type: "none" }],
  ["irc://irc.example/room", { type: "none" }],
  ["xmpp:me@example.com", { type: "none" }],
  ["", { type: "none" }],
  [undefined, { type: "none" }],
  ["#%E0%A4%A", { type: "none" }],
])("a Markdown link to %j: %j", (href, action) => {
  expect(markdownLinkAction(href)).toEqual(action);
});
