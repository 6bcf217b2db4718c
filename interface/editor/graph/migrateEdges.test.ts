import { afterEach, describe, expect, it } from "vitest";
import { dynamicModelConfigCache } from "../../models/modelConfigCache";
import type { ModelConfig } from "../../models/modelConfig";
import type { WorkflowEdge, WorkflowNode, WorkflowNodeData } from "../types";
import { migrateEdges } from "./migrateEdges";

const nanoBanana = { provider: "fal", id: "fal-ai/nano-banana-pro" } as const; // prompt, image_urls
const grokImage = { provider: "fal", id: "xai/grok-imagine-image" } as const; // prompt, image_url
const voiceChanger = { provider: "fal", id: "fal-ai/elevenlabs/voice-changer" } as const; // audio_url only
const kling = { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" } as const;

function node(id: string, data: Record<string, unknown>): WorkflowNode {
  return {
    id,
    type: data.kind as string,
    position: { x: 0, y: 0 },
    data: data as WorkflowNodeData,
  };
}

function edge(
  target: string,
  targetHandle?: string | null,
  data?: WorkflowEdge["data"],
): WorkflowEdge {
  return { id: `e-src-${target}`, source: "src", target, targetHandle, type: "output", data };
}

const nodes = [
  node("src", { kind: "TextNode", text: "a cat" }),
  node("img", { kind: "ImageNode", model: nanoBanana }),
  node("grok", { kind: "ImageNode", model: grokImage }),
  node("voice", { kind: "AudioNode", model: voiceChanger }),
  node("video", { kind: "VideoNode", model: kling }),
  node("unknown", { kind: "ImageNode", model: { provider: "fal", id: "gone/model" } }),
  node("upload", { kind: "MediaUploadNode" }),
];

afterEach(() => {
  dynamicModelConfigCache.clear();
});

describe("migrateEdges", () => {
  it.each([
    ["no handle into an image node", edge("img"), "port:prompt", { portType: "text" }],
    ["the refs handle", edge("voice", "refs"), "port:audio_url", { portType: "audio" }],
    [
      "port:image_url into a list-image model",
      edge("img", "port:image_url"),
      "port:image_urls",
      { portType: "image" },
    ],
    [
      "port:image_url where it is still the image port",
      edge("grok", "port:image_url"),
      "port:image_url",
      { portType: "image" },
    ],
    [
      "port:image_url into a video node",
      edge("video", "port:image_url"),
      "port:image_url",
      { portType: "image" },
    ],
    ["no handle into an unknown model", edge("unknown"), undefined, undefined],
    ["no handle into a media-upload node", edge("upload", null), null, undefined],
    ["no handle into a missing node", edge("ghost"), undefined, undefined],
    ["a handle into a missing node", edge("ghost", "port:prompt"), "port:prompt", undefined],
    [
      "an empty port type",
      edge("img", "port:prompt", { portType: "" as never, pulse: false }),
      "port:prompt",
      { portType: "text", pulse: false },
    ],
    ["a handle nothing classifies", edge("img", "port:mask"), "port:mask", undefined],
  ] as const)("%s", (_case, input, handle, data) => {
    const [out] = migrateEdges([input], nodes);
    expect(out?.targetHandle).toBe(handle);
    expect(out?.data).toEqual(data);
    expect(out?.id).toBe(input.id);
  });

  it("keeps an edge that needs nothing as the same record, and keeps a given port type", () => {
    const done = edge("img", "port:image_urls", { portType: "image" });
    const wrongButGiven = edge("img", "port:prompt", { portType: "images" });
    const out = migrateEdges([done, wrongButGiven], nodes);
    expect(out[0]).toBe(done);
    expect(out[1]).toBe(wrongButGiven);
  });

  it("leaves its arguments unchanged", () => {
    const input = [edge("img"), edge("img", "port:image_url", { pulse: true })];
    const before = JSON.stringify(input);
    const out = migrateEdges(input, nodes);
    expect(JSON.stringify(input)).toBe(before);
    expect(out[1]?.data).toEqual({ pulse: true, portType: "image" });
  });

  it("uses an imported configuration's ports", () => {
    const ref = { provider: "fal", id: "acme/editor" } as const;
    const config: ModelConfig = {
      id: "acme",
      label: "Acme",
      description: "",
      model: ref,
      outputType: "image",
      promptKey: "prompt",
      ports: [
        { key: "reference_images", label: "Refs", type: "image", array: true },
        { key: "prompt", label: "Prompt", type: "text" },
      ],
      parameters: [],
    };
    dynamicModelConfigCache.set("fal:acme/editor", config);
    const target = node("acme", { kind: "ImageNode", model: ref });
    const out = migrateEdges([edge("acme", "refs"), edge("acme", "port:image_url")], [target]);
    expect(out.map((e) => [e.targetHandle, e.data?.portType])).toEqual([
      ["port:reference_images", "image"],
      ["port:reference_images", "image"],
    ]);
  });
});
