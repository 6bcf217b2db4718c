import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../app/invoke", () => ({
  invoke: async (cmd: string) => (cmd === "get_media_server_port" ? 4711 : null),
}));
vi.mock("../../models/useModelSchema", () => ({ useModelSchema: () => 0 }));

import { useSettingsStore } from "../../app/settingsStore";
import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { WorkflowEdge, WorkflowNode, WorkflowNodeKind } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { renderNodesOnGraph } from "../../testing/renderOnGraph";

function node(
  kind: WorkflowNodeKind,
  id: string,
  data: Record<string, unknown> = {},
  selected = false,
): WorkflowNode {
  const made = createCanvasNode(kind, { x: 0, y: 0 }, 1, []);
  return { ...made, id, selected, data: { ...made.data, ...data } } as WorkflowNode;
}

const edge = (source: string, target: string, port: string): WorkflowEdge => ({
  id: `e-${source}-${target}-${port}`,
  source,
  target,
  targetHandle: `port:${port}`,
  type: "output",
  data: {},
});

function show(nodes: WorkflowNode[], edges: WorkflowEdge[] = []) {
  renderNodesOnGraph(nodes);
  if (edges.length) act(() => useWorkflowStore.getState().setEdges(edges));
}

const element = (id: string) =>
  document.querySelector<HTMLElement>(`.react-flow__node[data-id="${id}"]`)!;
const inNode = (id: string) => within(element(id));
const dataOf = (id: string) =>
  useWorkflowStore.getState().nodes.find((n) => n.id === id)!.data as Record<string, unknown>;
const handle = (id: string, port: string) =>
  element(id).querySelector<HTMLElement>(`[data-handleid="port:${port}"]`)!;

beforeEach(() => {
  useSettingsStore.setState({ falApiKey: "fal-key" });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("language-model mode", () => {
  it("without text: the placeholder, the controls, the toggle to typed text, nothing to copy", () => {
    show([node("TextNode", "t", {}, true)]);
    expect(inNode("t").getByText("Generated text appears here")).toBeTruthy();
    expect(inNode("t").queryByTestId("word-count")).toBeNull();
    expect(element("t").querySelector("[data-node-controls]")).not.toBeNull();
    expect(inNode("t").getByRole("textbox", { name: "Prompt" })).toBeTruthy();
    expect(inNode("t").getByTestId("mode-toggle").title).toBe("Switch to Text Input mode");
    for (const name of ["Copy to clipboard", "Fullscreen"]) {
      expect(inNode("t").getByRole("button", { name })).toHaveProperty("disabled", true);
    }
    const body = element("t").querySelector("[data-node-body]")!;
    expect(body.classList).toContain("nodrag");
    expect(body.classList).toContain("nopan");
  });

  it("with text: read-only, its word count, saved mark, and the viewer renders it as Markdown", async () => {
    show([
      node("TextNode", "t", { text: "# Hello  big\n world", lastSavedPath: "/Outputs/a.txt" }),
    ]);
    const area = inNode("t").getByTestId("node-text") as HTMLTextAreaElement;
    expect(area.readOnly).toBe(true);
    expect(inNode("t").getByTestId("word-count").textContent).toBe("4 words");
    expect(inNode("t").getByTestId("saved-mark")).toBeTruthy();

    fireEvent.click(inNode("t").getByRole("button", { name: "Fullscreen" }));
    const viewer = screen.getByRole("dialog", { name: "Text" });
    expect(within(viewer).getByTestId("viewer-mode").textContent).toBe("LLM");
    expect(within(viewer).getByText("4 words")).toBeTruthy();
    // The renderer is loaded on first use, which takes a while under a full test run.
    const heading = await within(viewer).findByRole("heading", {}, { timeout: 10000 });
    expect(heading.textContent).toBe("Hello  big");
    expect(within(viewer).queryByRole("textbox")).toBeNull();

    // Keys go to the focused element, which the viewer holds.
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(inNode("t").getByRole("button", { name: "Fullscreen" }));
    fireEvent.pointerDown(screen.getByTestId("text-viewer-panel"));
    expect(screen.queryByRole("dialog")).not.toBeNull();
    fireEvent.pointerDown(screen.getByTestId("text-viewer"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("an image on the router's image port disables its video and audio ports until it goes", () => {
    show(
      [
        node("ImageNode", "img", { lastOutputUrl: "https://fal.media/a.png" }),
        node("TextNode", "t"),
      ],
      [edge("img", "t", "image_url")],
    );
    const disabled = () =>
      ["image_url", "video_url", "audio_url"].filter((port) =>
        handle("t", port).classList.contains("opacity-40"),
      );
    expect(disabled()).toEqual(["video_url", "audio_url"]);
    act(() => useWorkflowStore.getState().setEdges([]));
    expect(disabled()).toEqual([]);
  });

  it("copies its text to the page's clipboard and shows a check for two seconds", async () => {
    const writeText = vi.fn(async () => {});
    Object.assign(navigator, { clipboard: { writeText } });
    vi.useFakeTimers();
    show([node("TextNode", "t", { text: "copy me" })]);
    const button = inNode("t").getByRole("button", { name: "Copy to clipboard" });
    fireEvent.click(button);
    expect(writeText).toHaveBeenCalledWith("copy me");
    expect(button.classList).toContain("text-green-400");
    act(() => vi.advanceTimersByTime(2000));
    expect(button.classList).not.toContain("text-green-400");
  });
});

describe("text-input mode", () => {
  it("has no controls; typing writes the text, and the edges pulse once, 400 ms after the last key", () => {
    vi.useFakeTimers();
    show(
      [node("TextNode", "t", { textInputMode: true }), node("ImageNode", "img")],
      [edge("t", "img", "prompt")],
    );
    expect(element("t").querySelector("[data-node-controls]")).toBeNull();
    expect(inNode("t").getByTestId("mode-toggle").title).toBe("Switch to LLM mode");
    const area = inNode("t").getByPlaceholderText("Type your text here...") as HTMLTextAreaElement;
    const pulse = vi.spyOn(useWorkflowStore.getState(), "pulseEdgesFromNode");
    for (const typed of ["h", "he", "hel", "hell", "hello"]) {
      fireEvent.change(area, { target: { value: typed } });
      act(() => vi.advanceTimersByTime(100));
    }
    expect(dataOf("t").text).toBe("hello");
    expect(pulse).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(300));
    expect(pulse).toHaveBeenCalledTimes(1);
    expect(useWorkflowStore.getState().edges[0]!.data?.pulse).toBe(true);
    pulse.mockRestore();
    // A paste holding half a character: it becomes U+FFFD, the rest as typed.
    fireEvent.change(area, { target: { value: "hello \ud83d\ude00 \ud83d" } });
    expect(dataOf("t").text).toBe("hello \ud83d\ude00 \ufffd");
  });

  it("the full-screen editor edits the text without pulsing, and keeps edits on close", () => {
    vi.useFakeTimers();
    show([node("TextNode", "t", { textInputMode: true, text: "draft" })]);
    const pulse = vi.spyOn(useWorkflowStore.getState(), "pulseEdgesFromNode");
    fireEvent.click(inNode("t").getByRole("button", { name: "Fullscreen" }));
    const viewer = screen.getByRole("dialog");
    expect(within(viewer).getByTestId("viewer-mode").textContent).toBe("Text");
    const editor = within(viewer).getByRole("textbox");
    expect(document.activeElement).toBe(editor);
    fireEvent.change(editor, { target: { value: "final words" } });
    act(() => vi.advanceTimersByTime(1000));
    expect(pulse).not.toHaveBeenCalled();
    fireEvent.click(within(viewer).getByRole("button", { name: "Close" }));
    expect(dataOf("t").text).toBe("final words");
    expect(inNode("t").getByTestId("word-count").textContent).toBe("2 words");
    pulse.mockRestore();
  });

  it("the toggle switches back and forth, keeping the text", async () => {
    show([node("TextNode", "t", { textInputMode: true, text: "kept" })]);
    fireEvent.click(inNode("t").getByTestId("mode-toggle"));
    await waitFor(() => expect(element("t").querySelector("[data-node-controls]")).not.toBeNull());
    expect(dataOf("t")).toMatchObject({ textInputMode: false, text: "kept" });
    expect((inNode("t").getByTestId("node-text") as HTMLTextAreaElement).readOnly).toBe(true);
  });
});
