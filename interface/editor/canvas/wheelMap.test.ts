import { describe, expect, test } from "vitest";
import { viewportAfterWheel, type CanvasWheel } from "./wheelMap";

const wheel = (over: Partial<CanvasWheel>): CanvasWheel => ({
  deltaX: 0,
  deltaY: 0,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  ...over,
});

// The canvas point under a window point p of the viewport v.
const canvasPoint = (v: { x: number; y: number; zoom: number }, p: { x: number; y: number }) => ({
  x: (p.x - v.x) / v.zoom,
  y: (p.y - v.y) / v.zoom,
});

describe("viewportAfterWheel", () => {
  const pointer = { x: 300, y: 200 };

  test.each([
    [
      "Ctrl, wheel down: zoom out by 0.9",
      { ctrlKey: true, deltaY: 100 },
      { x: 100, y: 50, zoom: 1 },
      0.9,
    ],
    [
      "Meta, wheel up: zoom in by 1.1",
      { metaKey: true, deltaY: -100 },
      { x: 100, y: 50, zoom: 1 },
      1.1,
    ],
    [
      "zoom in at the ceiling stays at 2",
      { ctrlKey: true, deltaY: -1 },
      { x: -40, y: 70, zoom: 2 },
      2,
    ],
    [
      "zoom in near the ceiling stops at 2",
      { ctrlKey: true, deltaY: -1 },
      { x: 0, y: 0, zoom: 1.95 },
      2,
    ],
    [
      "zoom out at the floor stays at 0.1",
      { ctrlKey: true, deltaY: 3 },
      { x: 12, y: -8, zoom: 0.1 },
      0.1,
    ],
    [
      "zoom out near the floor stops at 0.1",
      { ctrlKey: true, deltaY: 3 },
      { x: 12, y: -8, zoom: 0.105 },
      0.1,
    ],
  ])("%s, keeping the point under the pointer", (_name, over, viewport, zoom) => {
    const next = viewportAfterWheel(viewport, wheel(over), pointer);
    expect(next.zoom).toBeCloseTo(zoom, 10);
    const before = canvasPoint(viewport, pointer);
    const after = canvasPoint(next, pointer);
    expect(after.x).toBeCloseTo(before.x, 9);
    expect(after.y).toBeCloseTo(before.y, 9);
  });

  test("at the ceiling zooming in changes nothing", () => {
    expect(
      viewportAfterWheel({ x: -40, y: 70, zoom: 2 }, wheel({ ctrlKey: true, deltaY: -5 }), pointer),
    ).toEqual({
      x: -40,
      y: 70,
      zoom: 2,
    });
  });

  test.each([
    [
      "Shift pans sideways by the vertical delta",
      { shiftKey: true, deltaY: 30 },
      { x: 70, y: 50, zoom: 1 },
    ],
    [
      "Shift with only a sideways delta pans by it",
      { shiftKey: true, deltaX: 25 },
      { x: 75, y: 50, zoom: 1 },
    ],
    ["no modifier pans up and down", { deltaY: 30 }, { x: 100, y: 20, zoom: 1 }],
    [
      "no modifier ignores the sideways delta",
      { deltaY: -10, deltaX: 99 },
      { x: 100, y: 60, zoom: 1 },
    ],
  ])("%s", (_name, over, expected) => {
    expect(viewportAfterWheel({ x: 100, y: 50, zoom: 1 }, wheel(over), pointer)).toEqual(expected);
  });
});
