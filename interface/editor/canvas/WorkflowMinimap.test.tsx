import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { activateProject, renderCanvasPage } from "../../testing/renderCanvasPage";
import type { WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { maskPath, minimapFrame } from "./minimapGeometry";
import { viewBox } from "./viewGeometry";
import { createCanvasNode } from "./nodeFactory";

// The minimap's canvas, recorded: each paint starts with a clearRect, and
// each colour is filled once.
const painted = { paints: 0, fills: [] as string[] };

function recordingContext(this: HTMLCanvasElement) {
  return {
    setTransform() {},
    clearRect() {
      painted.paints++;
      painted.fills = [];
    },
    set fillStyle(color: string) {
      painted.fills.push(color);
    },
    fill() {},
  } as unknown as CanvasRenderingContext2D;
}

class RecordingPath {
  roundRect() {}
  rect() {}
}

describe("the minimap", () => {
  let nodes: WorkflowNode[];

  beforeEach(async () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      recordingContext as unknown as typeof HTMLCanvasElement.prototype.getContext,
    );
    vi.stubGlobal("Path2D", RecordingPath);
    painted.paints = 0;
    nodes = [
      createCanvasNode("ImageNode", { x: 0, y: 0 }, 1, []),
      createCanvasNode("TextNode", { x: 400, y: 0 }, 2, []),
      // Far outside the view, not drawn on the canvas, still on the minimap.
      createCanvasNode("VideoNode", { x: 8000, y: 6000 }, 3, []),
    ];
    activateProject(nodes);
    renderCanvasPage();
    await screen.findByRole("img", { name: "Mini Map" });
    await waitFor(() => expect(painted.paints).toBeGreaterThan(0));
  });

  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  test("paints every node in its kind's colour, those out of view too", () => {
    expect(new Set(painted.fills)).toEqual(new Set(["#8b5cf6", "#3b82f6", "#10b981"]));
  });

  test("a pan inside the nodes' frame moves the mask and paints nothing again", async () => {
    const paints = painted.paints;
    const mask = () => document.querySelector(".react-flow__minimap-mask")!.getAttribute("d");
    const before = mask();
    const pane = document.querySelector(".react-flow__pane")!;
    for (let step = 0; step < 3; step++) {
      fireEvent.wheel(pane, { deltaY: 10 });
      await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    }
    await waitFor(() => expect(useWorkflowStore.getState().viewport.y).toBe(-30));
    expect(mask()).not.toBe(before);
    expect(painted.paints).toBe(paints);
  });

  test("a pan of a view wider than the nodes moves the mask and the canvas, and paints nothing again", async () => {
    const pane = document.querySelector(".react-flow__pane")!;
    const step = async (init: { deltaY: number; ctrlKey?: boolean }) => {
      fireEvent.wheel(pane, init);
      await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    };
    // Zoomed out until the view (the window at the smallest zoom) holds all the nodes and more.
    const shownZoom = () =>
      Number(
        /scale\(([\d.]+)\)/.exec(
          document.querySelector<HTMLElement>(".react-flow__viewport")!.style.transform,
        )![1],
      );
    while (shownZoom() > 0.1) await step({ deltaY: 100, ctrlKey: true });
    const paints = painted.paints;
    const canvas = document.querySelector<HTMLCanvasElement>(".react-flow__minimap canvas")!;
    const mask = () => document.querySelector(".react-flow__minimap-mask")!.getAttribute("d");
    const before = { mask: mask(), transform: canvas.style.transform };
    for (let count = 0; count < 3; count++) await step({ deltaY: 20 });
    expect(mask()).not.toBe(before.mask);
    // The frame grew with the view: the nodes are shown smaller, not painted again.
    expect(canvas.style.transform).not.toBe(before.transform);
    expect(painted.paints).toBe(paints);
    expect(canvas.style.transform).toMatch(/^matrix\(0\.\d+, 0, 0, 0\.\d+, /);
  });

  test("a node moved paints it again", async () => {
    const paints = painted.paints;
    act(() =>
      useWorkflowStore
        .getState()
        .setNodes((all) =>
          all.map((n) => (n.id === nodes[0]!.id ? { ...n, position: { x: 50, y: 50 } } : n)),
        ),
    );
    await waitFor(() => expect(painted.paints).toBeGreaterThan(paints));
  });
});

describe("the minimap's frame", () => {
  test("holds the nodes and the view, centred, in the minimap's proportions, with a margin", () => {
    const view = viewBox([0, 0, 1], 1000, 500);
    const frame = minimapFrame({ x: 0, y: 0, width: 4000, height: 1000 }, view);
    // 4000 x 1000 in 200 x 150: 20 units a pixel, 3000 high, 5 px (100 units) of margin.
    expect(frame).toEqual({ x: -100, y: -1100, width: 4200, height: 3200, scale: 20 });
    expect(maskPath(frame, view)).toContain("M0,0h1000v500h-1000z");
  });

  test("without nodes shows the view", () => {
    const view = viewBox([-200, -100, 2], 400, 300);
    expect(view).toEqual({ x: 100, y: 50, width: 200, height: 150 });
    expect(minimapFrame(null, view)).toEqual({ x: 95, y: 45, width: 210, height: 160, scale: 1 });
  });
});
