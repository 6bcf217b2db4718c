import { describe, expect, test } from "vitest";
import type { WorkflowEdge } from "../types";
import {
  boxesOverlap,
  edgeIdsInBox,
  isTinyBox,
  withEdgesSelected,
  type Box,
} from "./edgeBoxSelection";

const box = (left: number, top: number, right: number, bottom: number): Box => ({
  left,
  top,
  right,
  bottom,
});

describe("edge box selection", () => {
  test.each([
    ["inside", box(10, 10, 20, 20), true],
    ["partly over", box(90, 90, 150, 150), true],
    ["touching the right edge only", box(100, 0, 150, 50), false],
    ["touching the bottom edge only", box(0, 100, 50, 150), false],
    ["apart", box(200, 200, 300, 300), false],
  ])("a path %s the box", (_name, rect, overlaps) => {
    expect(boxesOverlap(box(0, 0, 100, 100), rect)).toBe(overlaps);
    expect(edgeIdsInBox(box(0, 0, 100, 100), [{ id: "e1", rect }]).has("e1")).toBe(overlaps);
  });

  test.each([
    [box(0, 0, 1, 1), true],
    [box(0, 0, 1, 40), false],
    [box(0, 0, 2, 0), false],
  ])("a box of %o is a click: %s", (b, tiny) => {
    expect(isTinyBox(b)).toBe(tiny);
  });

  test("paths without an id are not edges", () => {
    expect(edgeIdsInBox(box(0, 0, 100, 100), [{ id: "", rect: box(1, 1, 2, 2) }]).size).toBe(0);
  });

  test("selects, never unselects, and leaves the list alone when nothing changes", () => {
    const edges: WorkflowEdge[] = [
      { id: "a", source: "1", target: "2" },
      { id: "b", source: "1", target: "3", selected: true },
    ];
    const next = withEdgesSelected(edges, new Set(["a"]));
    expect(next.map((e) => e.selected)).toEqual([true, true]);
    expect(next[1]).toBe(edges[1]);
    expect(withEdgesSelected(next, new Set(["a", "b"]))).toBe(next);
  });
});
