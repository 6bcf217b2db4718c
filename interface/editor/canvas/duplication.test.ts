import { describe, expect, test } from "vitest";
import type { WorkflowEdge, WorkflowNode } from "../types";
import { duplicateSelection } from "./duplication";
import { randomBase36Suffix } from "./timedIds";

function node(id: string, selected: boolean): WorkflowNode {
  return {
    id,
    type: "ImageNode",
    position: { x: 10, y: 20 },
    selected,
    measured: { width: 200, height: 100 },
    data: { kind: "ImageNode", title: id, inputs: { prompt: id } },
  };
}

function edge(id: string, source: string, target: string, targetHandle: string): WorkflowEdge {
  return {
    id,
    source,
    target,
    targetHandle,
    type: "output",
    selected: true,
    data: { portType: "image" },
  };
}

const now = 1700000000000;
let counter = 0;
const suffix = () => `s${(counter++).toString(36).padStart(3, "0")}`;

describe("duplicateSelection", () => {
  test("nothing selected: nothing to do", () => {
    expect(duplicateSelection([node("a", false)], [], now)).toBeNull();
  });

  test("copies the selection, moved, selected and with data of their own", () => {
    const a = node("a", true);
    const b = node("b", false);
    const result = duplicateSelection([a, b], [], now, () => "zz00")!;
    expect(result.nodes.map((n) => [n.id, n.selected])).toEqual([
      ["a", false],
      ["b", false],
      [`ImageNode-${now}-zz00`, true],
    ]);
    const copy = result.nodes[2]!;
    expect(copy.position).toEqual({ x: 50, y: 60 });
    expect(copy.measured).toEqual(a.measured);
    expect(copy.data).toEqual(a.data);
    expect(copy.data).not.toBe(a.data);
    expect(copy.data.inputs).not.toBe(a.data.inputs);
  });

  test("copies only the edges between selected nodes, unselected; parallel ones get distinct ids", () => {
    const nodes = [node("a", true), node("b", true), node("c", false)];
    const edges = [
      edge("e1", "a", "b", "port:prompt"),
      edge("e2", "a", "b", "port:image_urls"),
      edge("e3", "a", "c", "port:prompt"),
    ];
    const result = duplicateSelection(nodes, edges, now, suffix)!;
    const [copyA, copyB] = result.nodes.slice(3).map((n) => n.id);
    expect(result.edges.slice(0, 3)).toEqual(edges);
    const copied = result.edges.slice(3);
    expect(copied).toHaveLength(2);
    for (const [i, copy] of copied.entries()) {
      expect(copy).toMatchObject({
        source: copyA,
        target: copyB,
        targetHandle: edges[i]!.targetHandle,
        selected: false,
        type: "output",
        data: { portType: "image" },
      });
      expect(copy.id).toMatch(new RegExp(`^e-${copyA}-${copyB}-\\d+$`));
    }
    expect(copied[0]!.id).toBe(`e-${copyA}-${copyB}-${now}`);
    expect(new Set(result.edges.map((e) => e.id)).size).toBe(result.edges.length);
  });

  test("random suffixes are four base-36 characters", () => {
    for (const value of [0, 0.5, 0.999999]) {
      expect(randomBase36Suffix(() => value)).toMatch(/^[0-9a-z]{4}$/);
    }
  });
});
