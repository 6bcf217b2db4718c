import { beforeEach, describe, expect, test } from "vitest";
import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { WorkflowNode } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import type { ModelPreset, SizeOptions } from "../../models/modelConfig";
import type { ModelRef } from "../../models/modelRef";
import { mediaNodeEndpoint } from "./runEndpoint";
import { mediaRunRules } from "./generationKind";
import { changeNodeModel, planModelSwitch } from "./modelSwitch";

const fal = (id: string): ModelRef => ({ provider: "fal", id });
const size = (...patches: Record<string, unknown>[]): SizeOptions => ({
  label: "Size",
  options: patches.map((patch, i) => ({ value: `s${i}`, label: `S${i}`, group: "G", patch })),
});

const presets: ModelPreset[] = [
  {
    label: "Sized",
    model: fal("a/sized"),
    size: size({ image_size: "square", width: 1 }, { height: 2 }),
  },
  { label: "Plain", model: fal("a/plain") },
  {
    label: "Defaults",
    model: fal("a/defaults"),
    defaults: { style: "vivid", seed: null },
    size: size({ width: 512 }),
  },
];

describe("planModelSwitch", () => {
  test.each([
    [
      "from a preset with sizes to one without: every key a size option wrote goes",
      "a/sized",
      { prompt: "p", image_size: "square", width: 1, height: 2, seed: 7 },
      "fal:a/plain",
      { prompt: "p", seed: 7 },
    ],
    [
      "to a preset with defaults and sizes: the defaults, then the first size",
      "a/plain",
      { prompt: "p", seed: 7, width: 9 },
      "fal:a/defaults",
      { prompt: "p", width: 512, style: "vivid" },
    ],
    [
      "to a model of no preset: the other inputs stay",
      "a/plain",
      { prompt: "p", duration: "5" },
      "fal:fal-ai/anything",
      { prompt: "p", duration: "5" },
    ],
  ])("%s", (_name, from, inputs, to, expected) => {
    expect(planModelSwitch(presets, fal(from), inputs, to)?.inputs).toEqual(expected);
  });

  test("a text that names no model changes nothing", () => {
    expect(planModelSwitch(presets, fal("a/plain"), {}, "fal:")).toBeNull();
    expect(planModelSwitch(presets, fal("a/plain"), {}, "not a model")).toBeNull();
  });

  test("handles the new model lacks are named; all of them for an unknown model", () => {
    const kling = fal("fal-ai/kling-video/o3/standard/text-to-video");
    expect(
      planModelSwitch([], kling, {}, "fal:fal-ai/sora-2/text-to-video")?.removedHandles,
    ).toEqual(["port:video_url"]);
    expect(planModelSwitch([], kling, {}, "fal:fal-ai/not-fetched-yet")?.removedHandles).toEqual([
      "port:prompt",
      "port:image_url",
      "port:video_url",
    ]);
    expect(
      planModelSwitch([], kling, {}, "fal:fal-ai/kling-video/o3/pro/text-to-video")?.removedHandles,
    ).toEqual([]);
  });
});

describe("changeNodeModel", () => {
  beforeEach(() => {
    const made = createCanvasNode("ImageNode", { x: 0, y: 0 }, 1, []);
    const image = {
      ...made,
      id: "img",
      data: { ...made.data, inputs: { prompt: "fox", seed: 3 } },
    } as WorkflowNode;
    const source = {
      ...createCanvasNode("MediaUploadNode", { x: 0, y: 0 }, 2, []),
      id: "src",
    } as WorkflowNode;
    useWorkflowStore.getState().loadWorkflow(
      "w",
      "W",
      [source, image],
      [
        {
          id: "e1",
          source: "src",
          target: "img",
          targetHandle: "port:image_urls",
          type: "output",
          data: {},
        },
        {
          id: "e2",
          source: "src",
          target: "img",
          targetHandle: "port:prompt",
          type: "output",
          data: {},
        },
      ],
    );
  });

  test("writes the model, the inputs and the kind's own fields; edges into dropped handles go", () => {
    const rules = {
      ...mediaRunRules("ImageNode", "image", mediaNodeEndpoint),
      modelSwitchPatch: { voiceId: null },
    };
    changeNodeModel("img", rules, "fal:xai/grok-imagine-image");
    const { nodes, edges } = useWorkflowStore.getState();
    expect(nodes[1]!.data).toMatchObject({
      model: { provider: "fal", id: "xai/grok-imagine-image" },
      inputs: { prompt: "fox", seed: 3 },
      voiceId: null,
    });
    // Grok's image port is image_url, not image_urls.
    expect(edges.map((e) => e.id)).toEqual(["e2"]);
  });

  test("a text that names no model leaves the node as it was", () => {
    const before = useWorkflowStore.getState();
    changeNodeModel("img", mediaRunRules("ImageNode", "image", mediaNodeEndpoint), "  ");
    expect(useWorkflowStore.getState().nodes).toBe(before.nodes);
    expect(useWorkflowStore.getState().edges).toBe(before.edges);
  });
});
