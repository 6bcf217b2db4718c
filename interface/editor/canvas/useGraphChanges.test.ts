import { EdgeChangeset, NodeChangeset } from "@xyflow/react";
import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, test, vi } from "vitest";
import type { WorkflowEdge, WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { useCanvasHistory } from "./useCanvasHistory";
import { useGraphChanges } from "./useGraphChanges";

const a: WorkflowNode = {
  id: "a",
  type: "TextNode",
  position: { x: 0, y: 0 },
  data: { kind: "TextNode" },
};
const b: WorkflowNode = {
  id: "b",
  type: "ImageNode",
  position: { x: 300, y: 0 },
  data: { kind: "ImageNode" },
};
const ab: WorkflowEdge = {
  id: "e-a-b",
  source: "a",
  target: "b",
  targetHandle: "port:prompt",
  type: "output",
};

function setup() {
  const markDirty = vi.fn();
  const runNoEdit = vi.fn((change: () => void) => change());
  const { result } = renderHook(() => {
    const history = useCanvasHistory();
    return { history, changes: useGraphChanges(history, { markDirty, runNoEdit }) };
  });
  return { result, markDirty, runNoEdit };
}

const state = () => useWorkflowStore.getState();
const positionOf = (id: string) => state().nodes.find((n) => n.id === id)?.position;

describe("graph change batches", () => {
  beforeEach(() => {
    state().loadWorkflow("w", "W", [a, b], [ab]);
  });

  test("undoing a drag puts the node back where the drag began", () => {
    const { result, markDirty } = setup();
    const drag = (x: number, dragging: boolean) =>
      act(() =>
        result.current.changes.onNodesChange(
          new NodeChangeset([{ id: "a", type: "position", position: { x, y: 0 }, dragging }]),
        ),
      );
    drag(10, true);
    drag(20, true);
    drag(20, false);
    expect(positionOf("a")).toEqual({ x: 20, y: 0 });
    expect(markDirty).toHaveBeenCalled();
    act(() => result.current.history.undo());
    expect(positionOf("a")).toEqual({ x: 0, y: 0 });
    act(() => result.current.history.redo());
    expect(positionOf("a")).toEqual({ x: 20, y: 0 });
  });

  test("deleting a node with its edges takes two steps back: the node first, then its edges", () => {
    const { result } = setup();
    act(() =>
      result.current.changes.onEdgesChange(new EdgeChangeset([{ id: "e-a-b", type: "remove" }])),
    );
    act(() =>
      result.current.changes.onNodesChange(new NodeChangeset([{ id: "a", type: "remove" }])),
    );
    expect(state().nodes.map((n) => n.id)).toEqual(["b"]);
    act(() => result.current.history.undo());
    expect(state().nodes.map((n) => n.id)).toEqual(["a", "b"]);
    expect(state().edges).toEqual([]);
    act(() => result.current.history.undo());
    expect(state().edges.map((e) => e.id)).toEqual(["e-a-b"]);
  });

  test("selection and measurement take no step; the batch after an undo takes none whatever it holds", () => {
    const { result } = setup();
    act(() =>
      result.current.changes.onNodesChange(
        new NodeChangeset([
          { id: "a", type: "select", selected: true },
          { id: "b", type: "dimensions", dimensions: { width: 200, height: 100 } },
        ]),
      ),
    );
    act(() => result.current.history.undo());
    expect(state().nodes.find((n) => n.id === "a")?.selected).toBe(true);

    act(() =>
      result.current.changes.onEdgesChange(new EdgeChangeset([{ id: "e-a-b", type: "remove" }])),
    );
    act(() => result.current.history.takeSnapshot());
    act(() => result.current.history.undo());
    // The undo's skip flag swallows the next batch's snapshot.
    act(() =>
      result.current.changes.onNodesChange(new NodeChangeset([{ id: "b", type: "remove" }])),
    );
    act(() => result.current.history.undo());
    expect(state().nodes.map((n) => n.id)).toEqual(["a", "b"]);
    expect(state().edges.map((e) => e.id)).toEqual(["e-a-b"]);
  });

  test("after an undo the user's next edit is an undo step again", () => {
    const { result } = setup();
    act(() => result.current.history.takeSnapshot());
    act(() => result.current.history.undo());
    // Backspace on a node without edges: one node batch, after the key press.
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Backspace" }));
    act(() =>
      result.current.changes.onNodesChange(new NodeChangeset([{ id: "b", type: "remove" }])),
    );
    act(() => result.current.history.undo());
    expect(state().nodes.map((n) => n.id)).toEqual(["a", "b"]);
  });

  test("a batch of measurements only is no edit, takes no undo step and leaves the skip flag alone", () => {
    const { result, markDirty, runNoEdit } = setup();
    const measure = (height: number) =>
      act(() =>
        result.current.changes.onNodesChange(
          new NodeChangeset([{ id: "b", type: "dimensions", dimensions: { width: 280, height } }]),
        ),
      );
    measure(120);
    expect(state().nodes.find((n) => n.id === "b")?.measured).toEqual({ width: 280, height: 120 });
    expect(runNoEdit).toHaveBeenCalledTimes(1);
    expect(markDirty).not.toHaveBeenCalled();

    // An undo, then a node measured, then what the restore itself makes the
    // canvas report: that batch still takes no step of its own.
    const removeA = () =>
      act(() =>
        result.current.changes.onNodesChange(new NodeChangeset([{ id: "a", type: "remove" }])),
      );
    removeA();
    act(() => result.current.history.undo());
    expect(state().nodes.map((n) => n.id)).toEqual(["a", "b"]);
    measure(140);
    removeA();
    act(() => result.current.history.undo());
    expect(state().nodes.map((n) => n.id)).toEqual(["b"]);
  });
});
