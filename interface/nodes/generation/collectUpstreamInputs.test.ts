import { describe, expect, test } from "vitest";
import type { WorkflowEdge, WorkflowNode } from "../../editor/types";
import type { ModelPort } from "../../models/modelConfig";
import { collectUpstreamInputs, linkedPrompt } from "./collectUpstreamInputs";

const node = (id: string, data: Record<string, unknown>): WorkflowNode =>
  ({ id, position: { x: 0, y: 0 }, data }) as WorkflowNode;

const edge = (source: string, target: string, targetHandle?: string | null): WorkflowEdge => ({
  id: `e-${source}-${target}-${targetHandle ?? "none"}`,
  source,
  target,
  ...(targetHandle !== undefined && { targetHandle }),
});

const ports: ModelPort[] = [
  { key: "prompt", label: "Prompt", type: "text" },
  { key: "image_urls", label: "Images", type: "image", array: true },
];

const nodes = [
  node("img", { kind: "ImageNode", title: "Hero", lastOutputUrl: "https://x/a.png" }),
  node("up", {
    kind: "MediaUploadNode",
    outputType: "video",
    mediaUrl: "/d/Vellarion/Uploads/c.mp4",
  }),
  node("txt", { kind: "TextNode", title: "Words", text: "a cat" }),
  node("txt2", { kind: "TextNode", text: "a dog" }),
  node("empty", { kind: "ImageNode", lastOutputUrl: null }),
  node("untitled", { kind: "VideoNode", title: "", sourcePath: "/d/v.mp4" }),
  node("target", { kind: "ImageNode" }),
];

describe("collectUpstreamInputs", () => {
  test("values by resolved port in edge order; previews for all but text nodes", () => {
    const edges = [
      edge("txt", "target", "port:prompt"),
      edge("img", "target", "port:image"),
      edge("other", "target", "port:image_urls"), // no such node
      edge("empty", "target", "port:image_urls"), // no output
      edge("up", "target", "port:image_urls"),
      edge("txt2", "target", "port:prompt"),
      edge("img", "up", "port:image_urls"), // into another node
    ];
    const upstream = collectUpstreamInputs("target", nodes, edges, ports);
    expect(upstream.byPort).toEqual({
      prompt: [
        { url: "a cat", signature: '{"kind":"TextNode","out":"a cat"}', sourceKind: "TextNode" },
        { url: "a dog", signature: '{"kind":"TextNode","out":"a dog"}', sourceKind: "TextNode" },
      ],
      image_urls: [
        {
          url: "https://x/a.png",
          signature: '{"kind":"ImageNode","out":"https://x/a.png"}',
          sourceKind: "ImageNode",
        },
        {
          url: "/d/Vellarion/Uploads/c.mp4",
          signature: '{"kind":"MediaUploadNode","out":"/d/Vellarion/Uploads/c.mp4","type":"video"}',
          sourceKind: "MediaUploadNode",
        },
      ],
    });
    expect(upstream.previews).toEqual([
      {
        portKey: "image_urls",
        url: "https://x/a.png",
        previewSrc: "https://x/a.png",
        edgeId: edges[1]!.id,
        sourceTitle: "Hero",
        mediaType: "image",
      },
      {
        portKey: "image_urls",
        url: "/d/Vellarion/Uploads/c.mp4",
        previewSrc: "asset://localhost/" + encodeURIComponent("/d/Vellarion/Uploads/c.mp4"),
        edgeId: edges[4]!.id,
        sourceTitle: "Reference",
        mediaType: "video",
      },
    ]);
    expect(linkedPrompt(upstream)).toBe("a cat");
  });

  test.each([
    ["an edge without a handle lands on the first port", undefined, "prompt"],
    ["a handle without the prefix is taken as it is", "image_urls", "image_urls"],
    ["without a configuration every key stays", "port:whatever", "whatever"],
  ])("%s", (_name, handle, expected) => {
    const usePorts = expected === "whatever" ? [] : ports;
    const upstream = collectUpstreamInputs(
      "target",
      nodes,
      [edge("untitled", "target", handle)],
      usePorts,
    );
    expect(Object.keys(upstream.byPort)).toEqual([expected]);
    expect(upstream.previews[0]).toMatchObject({ mediaType: "video", sourceTitle: "Reference" });
  });

  test("a port key such as __proto__ stays an own key", () => {
    const upstream = collectUpstreamInputs(
      "target",
      nodes,
      [edge("img", "target", "port:__proto__")],
      [],
    );
    expect(Object.keys(upstream.byPort)).toEqual(["__proto__"]);
    expect(Object.getPrototypeOf(upstream.byPort)).toBe(Object.prototype);
    expect(linkedPrompt(upstream)).toBeNull();
  });
});
