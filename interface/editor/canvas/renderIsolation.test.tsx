import type { NodeProps } from "@xyflow/react";
import { act, fireEvent, waitFor } from "@testing-library/react";
import { createElement } from "react";
import { beforeEach, describe, expect, test, vi } from "vitest";
import type { WorkflowEdge, WorkflowNode, WorkflowNodeKind } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { createCanvasNode } from "./nodeFactory";
import { activateProject, renderCanvasPage } from "../../testing/renderCanvasPage";
import { findNodeTitles } from "../../testing/renderOnGraph";

// Renders of each node's component, by node id. Every registered component is
// wrapped in a counter: it runs whenever the graph canvas renders that node,
// so it counts at least as often as the component itself would.
const renders = vi.hoisted(() => new Map<string, number>());

vi.mock("./canvasNodeTypes", async (importOriginal) => {
  const original = await importOriginal<typeof import("./canvasNodeTypes")>();
  const counted = Object.fromEntries(
    Object.entries(original.canvasNodeTypes).map(([kind, Component]) => [
      kind,
      function CountedNode(props: NodeProps) {
        renders.set(props.id, (renders.get(props.id) ?? 0) + 1);
        return createElement(Component, props);
      },
    ]),
  );
  return { canvasNodeTypes: counted };
});

// The generator nodes' reading of what is wired into them.
const upstreamReads = vi.hoisted(() => ({ count: 0 }));

vi.mock("../../nodes/generation/collectUpstreamInputs", async (importOriginal) => {
  const original =
    await importOriginal<typeof import("../../nodes/generation/collectUpstreamInputs")>();
  return {
    ...original,
    collectUpstreamInputs: (...args: Parameters<typeof original.collectUpstreamInputs>) => {
      upstreamReads.count++;
      return original.collectUpstreamInputs(...args);
    },
  };
});

const kinds: WorkflowNodeKind[] = [
  "ImageNode",
  "VideoNode",
  "TextNode",
  "AudioNode",
  "MediaUploadNode",
];

// Ten nodes in the view (1280 x 800 at zoom 1), four a row, each wired
// into the prompt of the next generator; and one far outside it.
const FAR = { x: 5000, y: 0 };

function workflow(): { nodes: WorkflowNode[]; edges: WorkflowEdge[] } {
  const nodes: WorkflowNode[] = [];
  for (let i = 0; i < 10; i++) {
    const position = { x: (i % 4) * 300, y: Math.floor(i / 4) * 300 };
    nodes.push(createCanvasNode(kinds[i % kinds.length]!, position, 1000 + i, nodes));
  }
  nodes.push(createCanvasNode("ImageNode", FAR, 2000, nodes));
  const edges = nodes.slice(1).flatMap((target, i): WorkflowEdge[] =>
    target.type === "MediaUploadNode"
      ? []
      : [
          {
            id: `e-${nodes[i]!.id}-${target.id}`,
            source: nodes[i]!.id,
            target: target.id,
            targetHandle: "port:prompt",
            type: "output",
            data: { portType: "text" },
          },
        ],
  );
  return { nodes, edges };
}

const store = () => useWorkflowStore.getState();

const drawnNode = (id: string) => document.querySelector(`.react-flow__node[data-id="${id}"]`);

function mapNode(id: string, change: (node: WorkflowNode) => WorkflowNode) {
  store().setNodes((nodes) => nodes.map((node) => (node.id === id ? change(node) : node)));
}

describe("one node's change re-renders that node only", () => {
  let nodes: WorkflowNode[];

  beforeEach(async () => {
    localStorage.clear();
    ({ nodes } = workflow());
    const { edges } = workflow();
    activateProject(nodes, edges);
    renders.clear();
    renderCanvasPage();
    await findNodeTitles("Image");
    // The first view is fitted to every node; the view on the ten alone
    // draws them and no longer the far one.
    act(() => store().setViewport({ x: 0, y: 0, zoom: 1 }));
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    const far = nodes.at(-1)!.id;
    expect(nodes.filter((node) => !drawnNode(node.id)).map((node) => node.id)).toEqual([far]);
  });

  const changes: [string, (id: string) => void][] = [
    ["its data (a prompt typed)", (id) => store().updateNode(id, { inputs: { prompt: "a cat" } })],
    ["its title", (id) => store().updateNode(id, { title: "Renamed" })],
    ["its run state", (id) => store().updateNode(id, { runState: "running", progress: 0.5 })],
    ["its position", (id) => mapNode(id, (n) => ({ ...n, position: { x: 5, y: 400 } }))],
    ["its selection", (id) => mapNode(id, (n) => ({ ...n, selected: true }))],
  ];

  test.each(changes)("%s", (_name, change) => {
    // A node in the middle of the chain: edges enter and leave it.
    const changed = nodes[2]!.id;
    renders.clear();
    act(() => change(changed));
    expect(renders.get(changed)).toBeGreaterThan(0);
    expect([...renders.keys()]).toEqual([changed]);
  });

  test("the view moving renders no node and reads nothing wired between them", async () => {
    renders.clear();
    upstreamReads.count = 0;
    const pane = document.querySelector(".react-flow__pane")!;
    for (let step = 0; step < 5; step++) {
      fireEvent.wheel(pane, { deltaY: 10 });
      await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    }
    // Stored once the steps stop.
    await waitFor(() => expect(store().viewport).toMatchObject({ x: 0, y: -50, zoom: 1 }));
    expect([...renders.keys()]).toEqual([]);
    expect(upstreamReads.count).toBe(0);
  });

  test("the view moving reads no node of the workflow's list", async () => {
    // The list the store holds, counting every read of one of its nodes.
    const reads = { count: 0 };
    const counted = new Proxy([...store().nodes], {
      get(target, key, receiver) {
        if (typeof key === "string" && /^\d+$/.test(key)) reads.count++;
        return Reflect.get(target, key, receiver);
      },
    });
    act(() => store().setNodes(() => counted));
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    reads.count = 0;
    const pane = document.querySelector(".react-flow__pane")!;
    for (let step = 0; step < 5; step++) {
      fireEvent.wheel(pane, { deltaY: 10 });
      await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    }
    await waitFor(() => expect(store().viewport.y).toBe(-50));
    expect(reads.count).toBe(0);
  });

  test("a node outside the view is drawn once the view reaches it", async () => {
    const far = nodes.at(-1)!.id;
    renders.clear();
    act(() => store().setViewport({ x: -FAR.x, y: 0, zoom: 1 }));
    await waitFor(() => expect(renders.has(far)).toBe(true));
    expect(drawnNode(far)).not.toBeNull();
  });

  test("a selection out of view is deleted with the rest, its edges too", async () => {
    const far = nodes.at(-1)!.id;
    act(() => store().setNodes((list) => list.map((n) => ({ ...n, selected: n.id === far }))));
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    expect(drawnNode(far)).toBeNull();
    fireEvent.keyDown(document.body, { key: "Delete", code: "Delete" });
    await waitFor(() => expect(store().nodes.map((n) => n.id)).not.toContain(far));
    expect(store().nodes).toHaveLength(nodes.length - 1);
    expect(store().edges.filter((e) => e.source === far || e.target === far)).toEqual([]);
  });

  test("adding a node draws only the new one", () => {
    renders.clear();
    const added = createCanvasNode("TextNode", { x: 0, y: 600 }, 5000, nodes);
    act(() => store().addNode(added));
    expect([...renders.keys()]).toEqual([added.id]);
  });
});
