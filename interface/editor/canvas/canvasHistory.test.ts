import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, test } from "vitest";
import type { WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { CanvasHistoryStacks, HISTORY_LIMIT, snapshotOf } from "./canvasHistory";
import { useCanvasHistory } from "./useCanvasHistory";

function nodes(...ids: string[]): WorkflowNode[] {
  return ids.map((id) => ({
    id,
    type: "TextNode",
    position: { x: 0, y: 0 },
    data: { kind: "TextNode" },
  }));
}

const ids = (list: { id: string }[]) => list.map((item) => item.id);

describe("CanvasHistoryStacks", () => {
  test("keeps the 50 newest steps", () => {
    const stacks = new CanvasHistoryStacks();
    for (let i = 0; i <= HISTORY_LIMIT; i += 1) stacks.push(snapshotOf(nodes(`n${i}`), []));
    expect(stacks.undoStack).toHaveLength(50);
    expect(ids(stacks.undoStack[0]!.nodes)).toEqual(["n1"]);
  });

  test("undo and redo trade places; a new step forgets the redo side", () => {
    const stacks = new CanvasHistoryStacks();
    stacks.push(snapshotOf(nodes("a"), []));
    expect(ids(stacks.undo(snapshotOf(nodes("a", "b"), []))!.nodes)).toEqual(["a"]);
    expect(ids(stacks.redo(snapshotOf(nodes("a"), []))!.nodes)).toEqual(["a", "b"]);
    expect(stacks.undoStack).toHaveLength(1);
    stacks.undo(snapshotOf(nodes("a", "b"), []));
    stacks.push(snapshotOf(nodes("c"), []));
    expect(stacks.redoStack).toEqual([]);
    expect(stacks.redo(snapshotOf(nodes(), []))).toBeNull();
  });

  test("undo with nothing recorded gives nothing and keeps the redo side empty", () => {
    const stacks = new CanvasHistoryStacks();
    expect(stacks.undo(snapshotOf(nodes("a"), []))).toBeNull();
    expect(stacks.redoStack).toEqual([]);
  });
});

describe("useCanvasHistory", () => {
  beforeEach(() => {
    useWorkflowStore.getState().loadWorkflow("w", "W", nodes("a"), []);
  });

  test("snapshots are copies: later edits do not change them", () => {
    const { result } = renderHook(() => useCanvasHistory());
    act(() => result.current.takeSnapshot());
    useWorkflowStore.getState().updateNode("a", { title: "changed" });
    act(() => result.current.undo());
    expect(useWorkflowStore.getState().nodes[0]!.data.title).toBeUndefined();
    expect(result.current.skipNextSnapshotRef.current).toBe(true);
    act(() => result.current.redo());
    expect(useWorkflowStore.getState().nodes[0]!.data.title).toBe("changed");
  });

  test("undo and redo restore nodes and edges but never the viewport", () => {
    const { result } = renderHook(() => useCanvasHistory());
    act(() => result.current.takeSnapshot());
    const store = useWorkflowStore.getState();
    store.addNode(nodes("b")[0]!);
    store.addEdge({ id: "e-a-b", source: "a", target: "b" });
    store.setViewport({ x: 5, y: 6, zoom: 1.5 });
    act(() => result.current.undo());
    expect(ids(useWorkflowStore.getState().nodes)).toEqual(["a"]);
    expect(useWorkflowStore.getState().edges).toEqual([]);
    expect(useWorkflowStore.getState().viewport).toEqual({ x: 5, y: 6, zoom: 1.5 });
    act(() => result.current.redo());
    expect(ids(useWorkflowStore.getState().nodes)).toEqual(["a", "b"]);
    expect(ids(useWorkflowStore.getState().edges)).toEqual(["e-a-b"]);
  });

  test("undo with an empty history does nothing", () => {
    const { result } = renderHook(() => useCanvasHistory());
    const before = useWorkflowStore.getState().nodes;
    act(() => result.current.undo());
    expect(useWorkflowStore.getState().nodes).toBe(before);
    expect(result.current.skipNextSnapshotRef.current).toBe(false);
  });

  test("a cleared history restores nothing", () => {
    const { result } = renderHook(() => useCanvasHistory());
    act(() => result.current.takeSnapshot());
    act(() => result.current.clearHistory());
    useWorkflowStore.getState().loadWorkflow("other", "Other", nodes("x"), []);
    act(() => result.current.undo());
    expect(ids(useWorkflowStore.getState().nodes)).toEqual(["x"]);
  });
});
