import { describe, expect, it } from "vitest";
import { nodeOutputSignature } from "./nodeOutputSignature";
import { nodeOutputType } from "./nodeOutputType";
import { nodeOutputValue } from "./nodeOutputValue";

describe("nodeOutputValue", () => {
  it.each([
    [{ kind: "ImageNode", lastOutputUrl: "/o/a.png" }, "/o/a.png"],
    [{ kind: "ImageNode" }, null],
    [{ kind: "AudioNode", lastOutputUrl: "https://x/a.mp3" }, "https://x/a.mp3"],
    [{ kind: "AudioNode", lastOutputUrl: null }, null],
    [{ kind: "VideoNode", lastOutputUrl: "/o/v.mp4", sourcePath: "/s.mp4" }, "/o/v.mp4"],
    [{ kind: "VideoNode", lastOutputUrl: null, sourcePath: "/s.mp4" }, "/s.mp4"],
    [{ kind: "VideoNode" }, null],
    [{ kind: "TextNode", text: "hello" }, "hello"],
    [{ kind: "TextNode", text: "" }, null],
    [{ kind: "MediaUploadNode", replicateUrl: "/u/r.png", mediaUrl: "/u/m.png" }, "/u/r.png"],
    [{ kind: "MediaUploadNode", mediaUrl: "/u/m.png" }, "/u/m.png"],
    [{ kind: "MediaUploadNode" }, null],
    [{ kind: "StickyNote", text: "x", lastOutputUrl: "y" }, null],
    [undefined, null],
    [{ kind: "TextNode", text: 42 }, null],
  ])("%j gives %j", (data, value) => {
    expect(nodeOutputValue(data)).toBe(value);
  });
});

describe("nodeOutputSignature", () => {
  it.each([
    [
      { kind: "ImageNode", lastOutputUrl: "/a.png", title: "x" },
      '{"kind":"ImageNode","out":"/a.png"}',
    ],
    [{ kind: "ImageNode", lastOutputUrl: null }, '{"kind":"ImageNode","out":null}'],
    [{ kind: "ImageNode" }, '{"kind":"ImageNode"}'],
    [{ kind: "AudioNode" }, '{"kind":"AudioNode"}'],
    [{ kind: "VideoNode", sourcePath: "/s.mp4" }, '{"kind":"VideoNode","out":"/s.mp4"}'],
    [{ kind: "VideoNode" }, '{"kind":"VideoNode","out":null}'],
    [{ kind: "TextNode", text: "" }, '{"kind":"TextNode","out":""}'],
    [
      { outputType: "video", kind: "MediaUploadNode", mediaUrl: "/m.mp4" },
      '{"kind":"MediaUploadNode","out":"/m.mp4","type":"video"}',
    ],
    [{ kind: "Other" }, null],
  ])("%j gives %s", (data, signature) => {
    expect(nodeOutputSignature(data)).toBe(signature);
  });

  it("changes with what the node delivers and not with anything else", () => {
    const base = { kind: "TextNode", text: "a", runState: "idle", progress: 0 };
    expect(nodeOutputSignature({ ...base, runState: "running", progress: 0.5 })).toBe(
      nodeOutputSignature(base),
    );
    expect(nodeOutputSignature({ ...base, text: "b" })).not.toBe(nodeOutputSignature(base));
    const upload = { kind: "MediaUploadNode", mediaUrl: "/m", outputType: "image" };
    expect(nodeOutputSignature({ ...upload, outputType: "video" })).not.toBe(
      nodeOutputSignature(upload),
    );
  });
});

describe("nodeOutputType", () => {
  it.each([
    [{ kind: "ImageNode", outputType: "video" }, "image"],
    [{ kind: "VideoNode" }, "video"],
    [{ kind: "TextNode" }, "text"],
    [{ kind: "AudioNode" }, "audio"],
    [{ kind: "MediaUploadNode", outputType: "audio" }, "audio"],
    [{ kind: "MediaUploadNode" }, "media"],
    [{ kind: "Unknown", outputType: "image" }, "media"],
    [null, "media"],
  ])("%j gives %s", (data, type) => {
    expect(nodeOutputType(data)).toBe(type);
  });
});
