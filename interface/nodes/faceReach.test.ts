import { describe, expect, test } from "vitest";
import { defaultNodeData } from "../editor/canvas/defaultNodeData";
import type { WorkflowNode, WorkflowNodeData } from "../editor/types";
import type { ModelConfig } from "../models/modelConfig";
import { dynamicModelConfigCache } from "../models/modelConfigCache";
import { modelCacheKey } from "../models/modelRef";
import { faceReach, wrappedLineCount, type TextMeasure } from "./faceReach";

// A font whose characters are all 6 px wide, 7 px when bold.
const measure: TextMeasure = (text, { weight }) => text.length * (weight >= 600 ? 7 : 6);

function node(type: string, data: Partial<WorkflowNodeData> = {}): WorkflowNode {
  const base = type === "Other" ? { kind: "Other" } : defaultNodeData(type as never);
  return {
    id: type,
    type,
    position: { x: 0, y: 0 },
    data: { ...base, ...data } as WorkflowNodeData,
  };
}

describe("what a node's face draws beyond its box", () => {
  test.each<[string, Partial<WorkflowNodeData>, number, number, number | null, number]>([
    // kind, data, header, controls, labels' reach to the left, ports
    // The image model takes a prompt and images: its prompt box shows, one line high.
    ["ImageNode", {}, 38, 8 + 18 + 34 + 8 + 24, 34 + 6 * "Images".length, 2],
    ["VideoNode", {}, 38, 8 + 18 + 34 + 8 + 24, 34 + 6 * "Prompt".length, 3],
    // The text node's mode switch makes its header taller; its widest label is "System Prompt".
    ["TextNode", {}, 46, 8 + 18 + 34 + 8 + 24, 34 + 6 * "System Prompt".length, 5],
    ["TextNode", { textInputMode: true }, 46, 0, 34 + 6 * "System Prompt".length, 5],
    ["AudioNode", {}, 38, 8 + 18 + 34 + 8 + 24, 34 + 6 * "Text".length, 1],
    ["MediaUploadNode", {}, 38, 0, null, 0],
    ["Other", {}, 0, 0, null, 0],
  ])("%s %o", (type, data, header, controls, labelsLeft, ports) => {
    const reach = faceReach(node(type, data), measure);
    expect(reach.header).toBe(header);
    expect(reach.controls).toBe(controls);
    expect(reach.labels?.left ?? null).toBe(labelsLeft);
    if (ports > 0) {
      // The last label's bottom, and the last handle's, down from the node's top.
      expect(reach.labels?.bottom).toBe(34 + 36 * ports);
      expect(reach.handles).toEqual({ left: 26, right: 26, bottom: 40 + 36 * (ports - 1) + 24 });
    } else {
      expect(reach.handles.left).toBe(0);
    }
  });

  test("the prompt box grows with the prompt up to 80 px, the error line with its message", () => {
    const controls = (type: string, data: Partial<WorkflowNodeData>) =>
      faceReach(node(type, data), measure).controls;
    const frame = 8 + 18 + 8 + 24;
    // 224 px of text a line: 37 characters.
    const words = (count: number) => Array.from({ length: count }, () => "abcdefghi").join(" ");
    expect(controls("ImageNode", { inputs: { prompt: words(3) } })).toBe(frame + 34);
    expect(controls("ImageNode", { inputs: { prompt: words(6) } })).toBe(frame + 54);
    expect(controls("ImageNode", { inputs: { prompt: words(40) } })).toBe(frame + 80);
    expect(controls("ImageNode", { inputs: { prompt: "one\ntwo" } })).toBe(frame + 54);
    // One line, cut short, on the image node; kept whole and wrapped on the video node.
    const error = words(12);
    expect(controls("ImageNode", { errorMessage: error })).toBe(frame + 34 + 8 + 9 + 20);
    expect(controls("VideoNode", { errorMessage: error })).toBe(frame + 34 + 8 + 9 + 16 * 3);
  });

  test("an imported model's ports: a required one's label is bold with an asterisk; no prompt port, no prompt box", () => {
    const model = { provider: "fal", id: "acme/upscaler" } as const;
    const config: ModelConfig = {
      id: "acme",
      label: "Acme",
      description: "",
      model,
      outputType: "image",
      promptKey: "prompt",
      ports: [
        { key: "image_url", label: "Image", type: "image", required: true },
        { key: "mask_url", label: "Mask", type: "image" },
      ],
      parameters: [],
    };
    dynamicModelConfigCache.set(modelCacheKey(model), config);
    try {
      const reach = faceReach(node("ImageNode", { model }), measure);
      expect(reach.labels?.left).toBe(34 + 7 * "Image".length + 2 + 7);
      expect(reach.controls).toBe(8 + 18 + 24);
      // Without a configuration nothing says which ports there are.
      const unknown = faceReach(
        node("ImageNode", { model: { provider: "fal", id: "acme/x" } }),
        measure,
      );
      expect([unknown.labels, unknown.controls]).toEqual([null, 8 + 18 + 24]);
    } finally {
      dynamicModelConfigCache.delete(modelCacheKey(model));
    }
  });

  test.each<[string, number, number]>([
    ["", 100, 1],
    ["abc def", 100, 1],
    ["abcdefghij abcdefghij", 60, 2],
    // Blanks at a line's end hang past it.
    ["abcdefghij     ", 60, 1],
    ["a\n\nb", 100, 3],
    // A word longer than the line is broken.
    ["abcdefghijklmnopqrstuvwxyz", 60, 3],
  ])("%j in %i px takes %i lines", (text, width, lines) => {
    expect(wrappedLineCount(text, width, { size: 12, weight: 400 }, measure)).toBe(lines);
  });
});
