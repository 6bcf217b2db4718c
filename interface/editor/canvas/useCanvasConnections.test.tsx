import { ReactFlowProvider, type FinalConnectionState } from "@xyflow/react";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, test, vi } from "vitest";
import type { WorkflowNodeKind } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { createCanvasNode } from "./nodeFactory";
import { useCanvasConnections } from "./useCanvasConnections";
import { useCanvasHistory } from "./useCanvasHistory";
import { useNodeFactory } from "./useNodeFactory";

const image = createCanvasNode("ImageNode", { x: 0, y: 0 }, 1, []);

function setup() {
  const markDirty = vi.fn();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ReactFlowProvider>{children}</ReactFlowProvider>
  );
  const { result } = renderHook(
    () => {
      const history = useCanvasHistory();
      const factory = useNodeFactory(markDirty);
      return { ...useCanvasConnections(history, factory, markDirty), undo: history.undo };
    },
    { wrapper },
  );
  return { result, markDirty };
}

function release(over: "pane" | "node", x = 120, y = 80): MouseEvent {
  const target = document.createElement("div");
  target.className = over === "pane" ? "react-flow__pane" : "react-flow__node";
  document.body.append(target);
  const event = new MouseEvent("mouseup", { clientX: x, clientY: y });
  Object.defineProperty(event, "target", { value: target });
  return event;
}

function dragFrom(
  type: "source" | "target",
  handleId: string | null,
  isValid: boolean | null = null,
) {
  return {
    isValid,
    fromNode: { id: image.id },
    fromHandle: { id: handleId, type, nodeId: image.id },
    toHandle: null,
    toNode: null,
  } as unknown as FinalConnectionState;
}

const state = () => useWorkflowStore.getState();

describe("connections dropped on empty canvas", () => {
  beforeEach(() => {
    state().loadWorkflow("w", "W", [image], []);
  });

  test("from an output: the quick-add menu opens there, and its choice is wired in", () => {
    const { result } = setup();
    act(() => result.current.onConnectEnd(release("pane"), dragFrom("source", null)));
    expect(result.current.quickAddRequest).toEqual({
      windowPoint: { x: 120, y: 80 },
      canvasPoint: { x: 120, y: 80 },
      sourceNodeId: image.id,
    });

    act(() => result.current.onQuickAddSelect("NoteNode" as WorkflowNodeKind));
    expect(state().nodes).toHaveLength(1);
    expect(result.current.quickAddRequest).not.toBeNull();

    act(() => result.current.onQuickAddSelect("TextNode"));
    const added = state().nodes[1]!;
    expect(added).toMatchObject({ type: "TextNode", position: { x: 120, y: 80 } });
    // An image output feeds the text model's first image input.
    expect(state().edges).toEqual([
      {
        id: `e-${image.id}-${added.id}`,
        source: image.id,
        target: added.id,
        targetHandle: "port:image_url",
        type: "output",
        data: { portType: "image" },
      },
    ]);
    expect(result.current.quickAddRequest).toBeNull();
  });

  test("choosing Media Upload in the quick-add menu adds the node without an edge", () => {
    const { result } = setup();
    act(() => result.current.onConnectEnd(release("pane"), dragFrom("source", null)));
    act(() => result.current.onQuickAddSelect("MediaUploadNode"));
    expect(state().nodes.map((n) => n.type)).toEqual(["ImageNode", "MediaUploadNode"]);
    expect(state().edges).toEqual([]);
  });

  test.each([
    ["an image input", "port:image_urls", "MediaUploadNode", "image", undefined],
    ["the prompt input", "port:prompt", "TextNode", "text", true],
  ])("from %s: a new %s wired into it", (_name, handle, kind, portType, textInputMode) => {
    const { result, markDirty } = setup();
    act(() => result.current.onConnectEnd(release("pane"), dragFrom("target", handle)));
    const added = state().nodes[1]!;
    expect(added.type).toBe(kind);
    expect(added.data.textInputMode).toBe(textInputMode);
    expect(state().edges).toEqual([
      {
        id: `e-${added.id}-${image.id}`,
        source: added.id,
        target: image.id,
        targetHandle: handle,
        type: "output",
        data: { portType },
      },
    ]);
    expect(markDirty).toHaveBeenCalled();
    expect(result.current.quickAddRequest).toBeNull();
  });

  test.each([
    ["over a node", release("node"), dragFrom("source", null)],
    ["that completed a connection", release("pane"), dragFrom("source", null, true)],
  ])("a release %s does nothing", (_name, event, connection) => {
    const { result } = setup();
    act(() => result.current.onConnectEnd(event, connection));
    expect(result.current.quickAddRequest).toBeNull();
    expect(state().nodes).toHaveLength(1);
  });

  test("a connection drawn by hand is one undo step", () => {
    const { result } = setup();
    const text = createCanvasNode("TextNode", { x: 0, y: 0 }, 2, []);
    state().addNode(text);
    act(() =>
      result.current.onConnect({
        source: text.id,
        target: image.id,
        sourceHandle: null,
        targetHandle: "port:prompt",
      }),
    );
    expect(state().edges).toHaveLength(1);
    expect(state().edges[0]!.data).toEqual({ portType: "text" });
    act(() => result.current.undo());
    expect(state().edges).toEqual([]);
    expect(state().nodes).toHaveLength(2);
  });
});
