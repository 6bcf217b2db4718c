import { describe, expect, test } from "vitest";
import type { WorkflowEdge } from "../types";
import type { CanvasNode } from "./canvasNodes";
import { drawnElements, viewMovedFar } from "./drawnElements";

// Nodes 100 x 100 at the given corners; the view is 1000 x 1000 at the origin,
// so the margin drawn ahead reaches 250 past each side and the kept one 1500.
function node(id: string, x: number, y = 0): CanvasNode {
  return {
    id,
    type: "TextNode",
    position: { x, y },
    data: {},
    handles: [],
    measured: { width: 100, height: 100 },
  } as unknown as CanvasNode;
}

function edge(source: string, target: string): WorkflowEdge {
  return { id: `${source}-${target}`, source, target, type: "output", data: { portType: "text" } };
}

const view = (x: number, y = 0, size = 1000) => ({ x, y, width: size, height: size });
const hiddenIds = (elements: readonly { id: string; hidden?: boolean }[]) =>
  elements.filter((element) => element.hidden).map((element) => element.id);

describe("what is drawn", () => {
  const nodes = [node("in", 400), node("ahead", 1200), node("near", 1600), node("far", 5000)];

  test("nodes in the view and the margin ahead of it are drawn, the rest handed over hidden", () => {
    const drawn = drawnElements(nodes, [], view(0));
    expect([...drawn.drawnNodeIds]).toEqual(["in", "ahead"]);
    expect(hiddenIds(drawn.nodes)).toEqual(["near", "far"]);
    // A node handed over hidden is the same object while it stays hidden.
    expect(drawnElements(nodes, [], view(0)).nodes[3]).toBe(drawn.nodes[3]);
  });

  test("a drawn node stays drawn while within the margin kept", () => {
    const atNear = drawnElements(nodes, [], view(1000));
    expect([...atNear.drawnNodeIds]).toEqual(["ahead", "near"]);
    // Back at the origin "near" lies in the kept margin only: kept, not drawn anew.
    expect([...drawnElements(nodes, [], view(0), atNear).drawnNodeIds]).toContain("near");
    expect([...drawnElements(nodes, [], view(0)).drawnNodeIds]).not.toContain("near");
    // Past the kept margin it goes; "ahead" is still within it.
    expect([...drawnElements(nodes, [], view(-1200), atNear).drawnNodeIds]).toEqual(["ahead"]);
  });

  test("the margin ahead is drawn a few nodes a pass, the view itself at once", () => {
    const ring = [node("in", 400), node("right", 1100), node("below", 0, 1100), node("far", 5000)];
    const none: WorkflowEdge[] = [];
    const first = drawnElements(ring, none, view(0), undefined, 1);
    expect([...first.drawnNodeIds]).toEqual(["in", "right"]);
    expect(first.settled).toBe(false);
    const second = drawnElements(ring, none, view(0), first, 1);
    expect([...second.drawnNodeIds]).toEqual(["in", "right", "below"]);
    expect(second.settled).toBe(true);
    expect(drawnElements(ring, none, view(0), second, 1)).toBe(second);
  });

  const edgeCases: [string, WorkflowEdge, boolean][] = [
    ["between drawn nodes", edge("in", "ahead"), true],
    ["from a drawn node to a far one", edge("in", "far"), true],
    ["across the view between hidden ends", edge("left", "far"), true],
    ["wholly away from the view", edge("near", "far"), false],
  ];

  test.each(edgeCases)("an edge %s", (_name, wired, isDrawn) => {
    const all = [...nodes, node("left", -3000)];
    const drawn = drawnElements(all, [wired], view(0));
    expect(drawn.drawnEdgeIds.has(wired.id)).toBe(isDrawn);
    expect(drawn.edges[0]!.hidden === true).toBe(!isDrawn);
    // Its ends are drawn only where they lie.
    expect(hiddenIds(drawn.nodes)).toEqual(["near", "far", "left"]);
  });

  test("the same workflow and what it draws hand back the same lists", () => {
    const edges = [edge("in", "ahead")];
    const first = drawnElements(nodes, edges, view(0));
    expect(drawnElements(nodes, edges, view(20), first)).toBe(first);
    const moved = [node("in", 300), ...nodes.slice(1)];
    const next = drawnElements(moved, edges, view(20), first);
    expect(next).not.toBe(first);
    expect(next.nodes[0]).toBe(moved[0]);
  });
});

describe("when the view has moved far enough to look again", () => {
  const cases: [string, ReturnType<typeof view>, boolean][] = [
    ["a pan under a tenth of the view", view(90, -90), false],
    ["a pan past a tenth of the view", view(0, 110), true],
    ["one zoom step out (each side moves a twentieth)", view(-45, -45, 1090), false],
    ["three zoom steps out", view(-165, -165, 1330), true],
    ["zooming in past a step", view(100, 100, 800), true],
  ];
  test.each(cases)("%s", (_name, next, far) => {
    expect(viewMovedFar(view(0), next)).toBe(far);
  });
});
