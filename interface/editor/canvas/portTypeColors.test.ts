import { describe, expect, test } from "vitest";
import { edgeColor, edgeColorForSource, minimapNodeColor } from "./portTypeColors";

describe("edge colours", () => {
  test.each([
    ["no data", undefined, "#52525b"],
    ["a text node", { kind: "TextNode" }, "#3b82f6"],
    ["an image node", { kind: "ImageNode" }, "#8b5cf6"],
    ["a video node", { kind: "VideoNode" }, "#10b981"],
    ["an audio node", { kind: "AudioNode" }, "#f97316"],
    ["an upload of audio", { kind: "MediaUploadNode", outputType: "audio" }, "#f97316"],
    ["an upload of video", { kind: "MediaUploadNode", outputType: "video" }, "#10b981"],
    ["an upload of something unlisted", { kind: "MediaUploadNode", outputType: "pdf" }, "#8b5cf6"],
    ["another kind", { kind: "NoteNode" }, "#52525b"],
  ])("from %s", (_name, data, color) => {
    expect(edgeColorForSource(data)).toBe(color);
  });

  test.each([
    ["images", { kind: "TextNode" }, "#8b5cf6"],
    ["audio", { kind: "ImageNode" }, "#f97316"],
    [null, { kind: "VideoNode" }, "#10b981"],
    ["toString", { kind: "TextNode" }, "#3b82f6"],
  ])("port type %s wins over the source when listed", (portType, data, color) => {
    expect(edgeColor(portType, data)).toBe(color);
  });

  test.each([
    ["ImageNode", "#8b5cf6"],
    ["VideoNode", "#10b981"],
    ["TextNode", "#3b82f6"],
    ["AudioNode", "#f97316"],
    ["MediaUploadNode", "#52525b"],
  ])("minimap colour of %s", (type, color) => {
    expect(minimapNodeColor({ type })).toBe(color);
  });
});
