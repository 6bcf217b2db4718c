import { describe, expect, test } from "vitest";
import { defaultModelByNodeKind } from "../../models/presets";
import { canvasNodeKinds } from "./canvasNodeKinds";
import { createCanvasNode, nodeKindForOutputType } from "./nodeFactory";

describe("createCanvasNode", () => {
  test.each(canvasNodeKinds)("a %s: id by kind and time, type = kind = data kind", (kind) => {
    const node = createCanvasNode(kind, { x: 3, y: 4 }, 1700000000123, []);
    expect(node).toMatchObject({
      id: `${kind}-1700000000123`,
      type: kind,
      position: { x: 3, y: 4 },
    });
    expect(node.data).toMatchObject({ kind, runState: "idle", progress: 0, errorMessage: null });
  });

  test.each([
    ["ImageNode", "Image", "image"],
    ["VideoNode", "Video", "video"],
    ["TextNode", "Text", "text"],
    ["AudioNode", "Audio", "audio"],
  ] as const)(
    "a %s starts with its default model and an empty prompt",
    (kind, title, outputType) => {
      const data = createCanvasNode(kind, { x: 0, y: 0 }, 1, []).data;
      expect(data).toMatchObject({ title, outputType, inputs: { prompt: "" } });
      expect(data.model).toEqual(defaultModelByNodeKind[kind]);
    },
  );

  test("a media-upload node holds no file yet and no model", () => {
    const data = createCanvasNode("MediaUploadNode", { x: 0, y: 0 }, 1, []).data;
    expect(data).toMatchObject({
      title: "Media Upload",
      outputType: "image",
      fileName: "",
      mimeType: "",
      mediaUrl: null,
      replicateUrl: null,
    });
    expect(data).not.toHaveProperty("model");
  });

  test("two nodes never share their data", () => {
    const a = createCanvasNode("ImageNode", { x: 0, y: 0 }, 1, []);
    const b = createCanvasNode("ImageNode", { x: 0, y: 0 }, 2, [a]);
    expect(b.data.inputs).not.toBe(a.data.inputs);
    expect(b.data.model).not.toBe(a.data.model);
  });

  test("a second node of the kind in the same millisecond gets its own id", () => {
    const a = createCanvasNode("TextNode", { x: 0, y: 0 }, 5, []);
    const b = createCanvasNode("TextNode", { x: 0, y: 0 }, 5, [a]);
    expect(b.id).not.toBe(a.id);
    expect(b.id).toMatch(/^TextNode-\d+$/);
  });
});

test.each([
  ["video", "VideoNode"],
  ["text", "TextNode"],
  ["audio", "AudioNode"],
  ["image", "ImageNode"],
  [undefined, "ImageNode"],
])("a model with output %s becomes a %s", (outputType, kind) => {
  expect(nodeKindForOutputType(outputType)).toBe(kind);
});
