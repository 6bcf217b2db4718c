import { describe, expect, test } from "vitest";
import type { WorkflowEdge, WorkflowNode } from "../types";
import { handConnectionEdge, inputDropEdge, inputDropPlan, quickAddEdge } from "./connectionRules";
import { createCanvasNode } from "./nodeFactory";

const at = { x: 0, y: 0 };
const image = createCanvasNode("ImageNode", at, 1, []);
const text = createCanvasNode("TextNode", at, 2, []);
const audio = createCanvasNode("AudioNode", at, 3, []);
const upload = createCanvasNode("MediaUploadNode", at, 4, []);
const video = createCanvasNode("VideoNode", at, 5, []);
const nodes = [image, text, audio, upload, video];

describe("connections drawn by hand", () => {
  test("id, handles, type and the target port's type", () => {
    const edge = handConnectionEdge(
      { source: text.id, target: image.id, sourceHandle: null, targetHandle: "port:prompt" },
      nodes,
      [],
      1700000000000,
    );
    expect(edge).toEqual({
      id: `e-${text.id}-${image.id}-1700000000000`,
      source: text.id,
      target: image.id,
      sourceHandle: null,
      targetHandle: "port:prompt",
      type: "output",
      data: { portType: "text" },
    });
  });

  test("a target that is gone gives no port type", () => {
    const edge = handConnectionEdge(
      { source: text.id, target: "missing", sourceHandle: null, targetHandle: "port:prompt" },
      nodes,
      [],
      7,
    );
    expect(edge.data).toEqual({ portType: null });
  });

  test("a second connection in the same millisecond gets its own id", () => {
    const connection = {
      source: upload.id,
      target: image.id,
      sourceHandle: null,
      targetHandle: "port:image_urls",
    };
    const first = handConnectionEdge(connection, nodes, [], 50);
    const second = handConnectionEdge(
      { ...connection, targetHandle: "port:prompt" },
      nodes,
      [first],
      50,
    );
    expect(second.id).not.toBe(first.id);
    expect(second.id).toMatch(new RegExp(`^e-${upload.id}-${image.id}-\\d+$`));
  });
});

describe("a connection from an input dropped on empty canvas", () => {
  test.each([
    ["port:prompt", image, "TextNode", "text"],
    ["port:image_urls", image, "MediaUploadNode", "image"],
    ["port:video_url", video, "MediaUploadNode", "video"],
    ["port:audio_url", text, "MediaUploadNode", "audio"],
    // Ports the model does not have count as text.
    ["port:unknown", image, "TextNode", "text"],
    ["refs", image, "TextNode", "text"],
  ])("%s of %s", (handle, node, kind, portType) => {
    expect(inputDropPlan(handle, (node as WorkflowNode).data)).toEqual({ kind, portType });
  });

  test("the edge runs from the new node into the handle", () => {
    const plan = inputDropPlan("port:image_urls", image.data);
    expect(inputDropEdge("MediaUploadNode-9", image.id, "port:image_urls", plan)).toEqual({
      id: `e-MediaUploadNode-9-${image.id}`,
      source: "MediaUploadNode-9",
      target: image.id,
      targetHandle: "port:image_urls",
      type: "output",
      data: { portType: "image" },
    });
  });
});

describe("quick add from an output", () => {
  const cases: [string, WorkflowNode | undefined, WorkflowNode, string | null, string | null][] = [
    ["text into an image node", text, image, "port:prompt", "text"],
    ["an upload of an image into an image node", upload, image, "port:image_urls", "image"],
    ["an image into a text node", image, text, "port:image_url", "image"],
    ["a video into a video node", video, video, "port:video_url", "video"],
    ["a vanished source into its first port", undefined, video, "port:prompt", "text"],
  ];
  test.each(cases)("%s", (_name, source, target, handle, portType) => {
    const edge = quickAddEdge(source, source?.id ?? "gone", target) as WorkflowEdge;
    expect(edge.id).toBe(`e-${source?.id ?? "gone"}-${target.id}`);
    expect(edge.targetHandle).toBe(handle);
    expect(edge.data).toEqual({ portType });
  });

  test("no edge where the new node has no input for the output", () => {
    expect(quickAddEdge(audio, audio.id, image)).toBeNull();
  });

  test("a new media-upload node gets no edge", () => {
    expect(quickAddEdge(text, text.id, upload)).toBeNull();
  });
});
