import { Position, type NodeHandle } from "@xyflow/react";
import { act } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";
import { applyUiScale } from "../../app/uiScale";
import type { ModelConfig } from "../../models/modelConfig";
import { dynamicModelConfigCache, persistentModelConfigCache } from "../../models/modelConfigCache";
import { modelCacheKey, type ModelRef } from "../../models/modelRef";
import { renderCanvasGraph } from "../../testing/renderCanvasGraph";
import { renderNodesOnGraph } from "../../testing/renderOnGraph";
import { useProjectStore } from "../projects/projectStore";
import type { WorkflowEdge, WorkflowNode, WorkflowNodeKind } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { canvasNodeMaker, nodeHandles } from "./canvasNodes";
import { defaultNodeData } from "./defaultNodeData";

// An imported model that no catalogue knows: its inputs come only with its
// configuration.
const lateModel: ModelRef = { provider: "fal", id: "acme/late-upscaler" };
const lateConfig: ModelConfig = {
  id: "acme-late",
  label: "Late Upscaler",
  description: "",
  model: lateModel,
  outputType: "image",
  promptKey: "prompt",
  ports: [
    { key: "prompt", label: "Prompt", type: "text" },
    { key: "image_url", label: "Image", type: "image", required: true },
  ],
  parameters: [],
};

function workflowNode(
  id: string,
  kind: WorkflowNodeKind,
  x = 0,
  extra: Record<string, unknown> = {},
): WorkflowNode {
  return {
    id,
    type: kind,
    position: { x, y: 0 },
    data: { ...defaultNodeData(kind), ...extra } as WorkflowNode["data"],
  };
}

afterEach(() => {
  dynamicModelConfigCache.delete(modelCacheKey(lateModel));
  localStorage.clear();
  applyUiScale(1);
});

// The px of a rem at the interface scale, as the app sets it on the root.
function rootPx(scale: number): number {
  applyUiScale(scale);
  const size = document.documentElement.style.fontSize;
  return size === "" ? 16 : (Number(/^([\d.]+)%$/.exec(size)![1]) / 100) * 16;
}

function px(length: string, rem: number): number {
  if (length === "") return 0;
  const match = /^(-?[\d.]+)rem$/.exec(length);
  if (!match) throw new Error(`not a rem length: ${length}`);
  return Number(match[1]) * rem;
}

type Box = Pick<NodeHandle, "id" | "type" | "position" | "x" | "y" | "width" | "height">;

/**
 * Where a drawn face puts its handles, read from the face's own markup (its
 * parts lie over one another in one grid cell, placed by alignment and
 * margins), for a node of the given size and a rem of `rem` px.
 */
function drawnHandles(nodeId: string, size: { width: number; height: number }, rem: number) {
  const root = document.querySelector(`.react-flow__node[data-id="${nodeId}"]`)!;
  const face = root.firstElementChild as HTMLElement;
  expect(face.classList).toContain("stack-parts");
  const faceWidth = Number(/\bw-\[([\d.]+)rem\]/.exec(face.className)![1]) * rem;
  expect(faceWidth).toBeCloseTo(size.width, 6);

  const boxes: Box[] = [];
  const inputs = [...root.querySelectorAll<HTMLElement>(".react-flow__handle.target")];
  if (inputs.length > 0) {
    const column = inputs[0]!.parentElement!;
    expect(column.classList).toContain("self-start");
    expect(column.classList).toContain("justify-self-start");
    let top = px(column.style.marginTop, rem);
    for (const handle of inputs) {
      expect(handle.parentElement).toBe(column);
      expect(handle.classList).toContain("static!");
      top += px(handle.style.marginTop, rem);
      boxes.push({
        id: handle.dataset.handleid!,
        type: "target",
        position: Position.Left,
        x: px(column.style.marginLeft, rem),
        y: top,
        width: px(handle.style.width, rem),
        height: px(handle.style.height, rem),
      });
      top += px(handle.style.height, rem);
    }
  }
  const output = root.querySelector<HTMLElement>(".react-flow__handle.source")!;
  expect(output.classList).toContain("self-center");
  expect(output.classList).toContain("justify-self-end");
  const width = px(output.style.width, rem);
  const height = px(output.style.height, rem);
  boxes.push({
    id: null,
    type: "source",
    position: Position.Right,
    x: faceWidth - px(output.style.marginRight, rem) - width,
    y: (size.height - height) / 2,
    width,
    height,
  });
  return boxes;
}

describe("a node's handles are where its face draws them", () => {
  const cases: [string, WorkflowNode][] = [
    ["an image node", workflowNode("image", "ImageNode")],
    ["a video node", workflowNode("video", "VideoNode")],
    ["a text node", workflowNode("text", "TextNode")],
    [
      "a text node in text-input mode",
      workflowNode("text", "TextNode", 0, { textInputMode: true }),
    ],
    ["an audio node", workflowNode("audio", "AudioNode")],
    ["a media-upload node", workflowNode("upload", "MediaUploadNode")],
    ["a node of an imported model", workflowNode("late", "ImageNode", 0, { model: lateModel })],
  ];

  for (const scale of [1, 1.5]) {
    for (const [label, node] of cases)
      test(`${label} at ${scale * 100} %`, () => {
        dynamicModelConfigCache.set(modelCacheKey(lateModel), lateConfig);
        const rem = rootPx(scale);
        const size = { width: 280 * scale, height: 320 * scale };
        const measured = { ...node, measured: size };
        renderNodesOnGraph([measured]);
        const drawn = drawnHandles(node.id, size, rem);
        // Each generator model here has inputs: they are part of what is compared.
        if (node.type !== "MediaUploadNode") expect(drawn.length).toBeGreaterThan(1);
        const computed = nodeHandles(measured, scale);
        expect(computed.length).toBe(drawn.length);
        computed.forEach((handle, i) => {
          const face = drawn[i]!;
          expect([handle.id, handle.type, handle.position]).toEqual([
            face.id,
            face.type,
            face.position,
          ]);
          for (const side of ["x", "y", "width", "height"] as const) {
            expect(handle[side], `${handle.id ?? "output"} ${side}`).toBeCloseTo(face[side]!, 6);
          }
        });
      });
  }
});

describe("handles that follow a model's configuration", () => {
  test("a configuration that enters the cache gives the node its inputs, and nothing else anew", () => {
    const make = canvasNodeMaker(1);
    const nodes = [workflowNode("late", "ImageNode", 0, { model: lateModel })].concat(
      workflowNode("image", "ImageNode", 400),
    );
    const before = make(nodes, 0);
    expect(before[0]!.handles.map((handle) => handle.id)).toEqual([null]);
    // Asked again with nothing new, the same list comes back.
    expect(make(nodes, 0)).toBe(before);

    dynamicModelConfigCache.set(modelCacheKey(lateModel), lateConfig);
    const after = make(nodes, 1);
    expect(after).not.toBe(before);
    expect(after[0]!.handles.map((handle) => handle.id)).toEqual([
      "port:prompt",
      "port:image_url",
      null,
    ]);
    // The other node's handles did not change: it is the same object.
    expect(after[1]).toBe(before[1]);
    // A later arrival that changes no handle hands back the same list.
    expect(make(nodes, 2)).toBe(after);
  });

  function renderCanvas(nodes: WorkflowNode[], edges: WorkflowEdge[]) {
    useProjectStore.setState({
      projects: [
        {
          id: "late",
          name: "Late",
          createdAt: 1,
          lastModified: 2,
          nodes,
          edges,
          viewport: { x: 0, y: 0, zoom: 1 },
        },
      ],
      activeProjectId: "late",
    });
    useWorkflowStore.getState().loadWorkflow("late", "Late", nodes, edges);
    renderCanvasGraph();
  }

  const edgeShown = (id: string) => document.querySelector(`.react-flow__edge[data-id="${id}"]`);

  test.each([
    ["out of the view, not drawn", 6000],
    ["in the view, drawn", 500],
  ])(
    "a node whose model's configuration arrives later, %s, gets its inputs and keeps its edges",
    (_, x) => {
      const source = workflowNode("upload", "MediaUploadNode", 0);
      const late = workflowNode("late", "ImageNode", x, { model: lateModel });
      const edge: WorkflowEdge = {
        id: "into-late",
        source: "upload",
        target: "late",
        targetHandle: "port:image_url",
        type: "output",
        data: { portType: "image" },
      };
      renderCanvas([source, late], [edge]);
      expect(edgeShown("into-late")).toBeNull();

      // What a fetch of the model's description does when it comes back.
      act(() => {
        persistentModelConfigCache().set(modelCacheKey(lateModel), lateConfig);
      });
      expect(edgeShown("into-late")).not.toBeNull();
      // The node object in the store never changed.
      expect(useWorkflowStore.getState().nodes[1]).toBe(late);
    },
  );
});
