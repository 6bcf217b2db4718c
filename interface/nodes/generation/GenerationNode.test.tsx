import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../app/invoke", () => ({
  invoke: async (cmd: string) => (cmd === "get_media_server_port" ? 4711 : null),
}));
// The run itself is tested on its own; here the face only starts it.
vi.mock("./runGeneration", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./runGeneration")>()),
  runGeneration: vi.fn(async () => {}),
}));
// No model descriptions are fetched: the curated configurations serve.
vi.mock("../../models/useModelSchema", () => ({ useModelSchema: () => 0 }));
vi.mock("../../models/browser/FalModelBrowserDialog", () => ({
  FalModelBrowserDialog: (props: {
    nodeType?: string;
    onSelect: (ref: unknown) => void;
    onOpenChange: (open: boolean) => void;
  }) => (
    <div role="dialog" aria-label="browser" data-node-type={props.nodeType}>
      <button
        onClick={() => {
          props.onSelect({ provider: "fal", id: "fal-ai/flux/dev" });
          props.onOpenChange(false);
        }}
      >
        pick flux
      </button>
    </div>
  ),
}));

import { useSettingsStore } from "../../app/settingsStore";
import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { WorkflowEdge, WorkflowNode, WorkflowNodeKind } from "../../editor/types";
import { CANCELLED_BY_USER, useWorkflowStore } from "../../editor/workflowStore";
import { renderNodesOnGraph } from "../../testing/renderOnGraph";
import { imageRunRules } from "../image/imageRunRules";
import { runGeneration } from "./runGeneration";

function node(
  kind: WorkflowNodeKind,
  id: string,
  data: Record<string, unknown> = {},
  selected = false,
): WorkflowNode {
  const made = createCanvasNode(kind, { x: 0, y: 0 }, 1, []);
  return { ...made, id, selected, data: { ...made.data, ...data } } as WorkflowNode;
}

function show(nodes: WorkflowNode[], edges: WorkflowEdge[] = []) {
  renderNodesOnGraph(nodes);
  if (edges.length) act(() => useWorkflowStore.getState().setEdges(edges));
}

const edge = (source: string, target: string, port: string): WorkflowEdge => ({
  id: `e-${source}-${target}`,
  source,
  target,
  targetHandle: `port:${port}`,
  type: "output",
  data: {},
});

const element = (id: string) =>
  document.querySelector<HTMLElement>(`.react-flow__node[data-id="${id}"]`)!;
const inNode = (id: string) => within(element(id));
const dataOf = (id: string) =>
  useWorkflowStore.getState().nodes.find((n) => n.id === id)!.data as Record<string, unknown>;
const body = (id: string) => element(id).querySelector<HTMLElement>("[data-node-body]")!;
const runButton = (id: string) =>
  inNode(id).getByRole("button", { name: /^(Run|Stop)$/ }) as HTMLButtonElement;

beforeEach(() => {
  vi.mocked(runGeneration).mockClear();
  useSettingsStore.setState({ falApiKey: "fal-key" });
});

describe("header and body", () => {
  it("shows the title and the preset's label, or the model's own label", () => {
    show([
      node("ImageNode", "a"),
      node("ImageNode", "b", { model: { provider: "fal", id: "fal-ai/flux/dev" } }),
    ]);
    const header = (id: string) => element(id).querySelector("[data-node-header]")!;
    expect(header("a").querySelector("[data-node-title]")!.textContent).toBe("Image");
    expect(header("a").querySelector("[data-node-model]")!.textContent).toBe("Nano Banana Pro");
    expect(header("b").querySelector("[data-node-model]")!.textContent).toBe("fal-ai/flux/dev");
    expect(header("a").classList).toContain("custom-drag-handle");
    expect(header("a").classList).toContain("opacity-0");
  });

  it.each([
    ["idle and unselected", { runState: "idle" }, false, "border-zinc-800"],
    ["selected", { runState: "success" }, true, "border-violet-500"],
    ["running", { runState: "running" }, true, "border-violet-500/50"],
    ["failed", { runState: "error", errorMessage: "x" }, true, "border-red-500/50"],
  ])("the body's border while %s", (_name, data, selected, border) => {
    show([node("ImageNode", "a", data, selected)]);
    expect(body("a").classList).toContain(border);
    const header = element("a").querySelector("[data-node-header]")!;
    expect(header.classList.contains("opacity-100")).toBe(selected);
  });

  it("shows progress across the top of the body while running", () => {
    show([node("ImageNode", "a", { runState: "running", progress: 0.5 })]);
    const bar = within(body("a")).getByTestId("run-progress");
    expect((bar.firstElementChild as HTMLElement).style.width).toBe("50%");
    act(() => useWorkflowStore.getState().updateNode("a", { runState: "success", progress: 1 }));
    expect(within(body("a")).queryByTestId("run-progress")).toBeNull();
  });

  it("draws one input handle per port and the output handle in the kind's colour", () => {
    show([node("VideoNode", "v")]);
    const handles = [...element("v").querySelectorAll<HTMLElement>(".react-flow__handle.target")];
    expect(handles.map((h) => h.dataset.handleid)).toEqual([
      "port:prompt",
      "port:image_url",
      "port:video_url",
    ]);
    const dot = element("v").querySelector(".react-flow__handle.source [data-handle-dot]")!;
    expect(dot.classList).toContain("border-emerald-500");
  });

  it("shows the wired media as thumbnails, up to four", () => {
    const sources = ["s1", "s2", "s3", "s4", "s5"].map((id, i) =>
      node("ImageNode", id, { title: `Source ${i + 1}`, lastOutputUrl: `https://x/${id}.png` }),
    );
    show(
      [
        ...sources,
        node("VideoNode", "clip", { lastOutputUrl: "https://x/c.mp4" }),
        node("ImageNode", "a"),
      ],
      [...sources.map((s) => edge(s.id, "a", "image_urls")), edge("clip", "a", "image_urls")].map(
        (e, i) => ({ ...e, id: `e${i}` }),
      ),
    );
    const thumbs = within(body("a")).getAllByTestId("wired-thumbnail");
    expect(thumbs).toHaveLength(4);
    expect(thumbs[0]!.getAttribute("title")).toBe("Source 1");
    expect(thumbs[0]!.querySelector("img")!.getAttribute("alt")).toBe("Reference 1");
    expect(thumbs[3]!.querySelector("img")!.getAttribute("src")).toBe("https://x/s4.png");
  });

  it("a video among the wired media is a muted video thumbnail", () => {
    show(
      [
        node("VideoNode", "clip", { title: "Clip", lastOutputUrl: "https://x/c.mp4" }),
        node("VideoNode", "v"),
      ],
      [edge("clip", "v", "video_url")],
    );
    const thumb = within(body("v")).getByTestId("wired-thumbnail");
    expect(thumb.querySelector("video")!.getAttribute("src")).toBe("https://x/c.mp4");
    expect((thumb.querySelector("video") as HTMLVideoElement).muted).toBe(true);
  });
});

describe("hover-only content", () => {
  const parts = (id: string) => ({
    header: element(id).querySelector("[data-node-header]") !== null,
    controls: element(id).querySelector("[data-node-controls]") !== null,
    hoverButtons: inNode(id).queryByRole("button", { name: "Fullscreen" }) !== null,
  });
  const none = { header: false, controls: false, hoverButtons: false };
  const all = { header: true, controls: true, hoverButtons: true };

  it("is added when the pointer first enters the node, and stays after it leaves", () => {
    renderNodesOnGraph([node("ImageNode", "a"), node("ImageNode", "b")], undefined, {
      hovered: false,
    });
    expect([parts("a"), parts("b")]).toEqual([none, none]);
    // The body and the handles are there from the start.
    expect(body("a")).not.toBeNull();
    expect(element("a").querySelectorAll(".react-flow__handle").length).toBeGreaterThan(0);

    const root = element("a").firstElementChild!;
    fireEvent.pointerEnter(root);
    expect([parts("a"), parts("b")]).toEqual([all, none]);
    fireEvent.pointerLeave(root);
    expect(parts("a")).toEqual(all);
  });

  it("is there for a selected node, and stays once it is no longer selected", () => {
    renderNodesOnGraph([node("ImageNode", "a", {}, true)], undefined, { hovered: false });
    expect(parts("a")).toEqual(all);
    act(() =>
      useWorkflowStore
        .getState()
        .setNodes((nodes) => nodes.map((n) => ({ ...n, selected: false }))),
    );
    expect(parts("a")).toEqual(all);
  });
});

describe("the prompt area", () => {
  it("edits the typed prompt as typed", async () => {
    show([node("ImageNode", "a")]);
    const field = inNode("a").getByPlaceholderText("Describe what you want...");
    expect(field.getAttribute("rows")).toBe("1");
    expect(field.classList).toContain("nowheel");
    await userEvent.type(field, " a fox ");
    expect(dataOf("a").inputs).toEqual({ prompt: " a fox " });
  });

  it("Enter runs, Shift+Enter breaks the line, Enter while running cancels", async () => {
    show([node("ImageNode", "a", { inputs: { prompt: "a fox" } })]);
    const field = inNode("a").getByLabelText("Prompt");
    await userEvent.type(field, "{Shift>}{Enter}{/Shift}");
    expect(dataOf("a").inputs).toEqual({ prompt: "a fox\n" });
    expect(runGeneration).not.toHaveBeenCalled();
    fireEvent.keyDown(field, { key: "Enter" });
    expect(runGeneration).toHaveBeenCalledWith("a", imageRunRules);
    act(() => useWorkflowStore.getState().updateNode("a", { runState: "running" }));
    fireEvent.keyDown(field, { key: "Enter" });
    expect(dataOf("a")).toMatchObject({
      runState: "idle",
      progress: 0,
      errorMessage: CANCELLED_BY_USER,
    });
    expect(runGeneration).toHaveBeenCalledTimes(1);
  });

  it("Enter does nothing while the run is not enabled", () => {
    show([node("ImageNode", "a", { inputs: { prompt: "   " } })]);
    fireEvent.keyDown(inNode("a").getByLabelText("Prompt"), { key: "Enter" });
    expect(runGeneration).not.toHaveBeenCalled();
  });

  it("a wired text shows as the linked prompt instead of the text area", () => {
    const text = "a long linked prompt about a fox in the snow at dawn";
    show([node("TextNode", "t", { text }), node("ImageNode", "a")], [edge("t", "a", "prompt")]);
    const linked = inNode("a").getByTestId("linked-prompt");
    expect(linked.textContent).toBe(`Linked${text}`);
    expect(linked.getAttribute("title")).toBe(text);
    expect(inNode("a").queryByLabelText("Prompt")).toBeNull();
    expect(runButton("a").disabled).toBe(false);
  });

  it("Expand prompt opens the Edit Prompt dialog, which edits the same prompt", async () => {
    show([node("ImageNode", "a")]);
    expect(inNode("a").queryByRole("button", { name: "Expand prompt" })).toBeNull();
    await userEvent.type(inNode("a").getByLabelText("Prompt"), "fox");
    await userEvent.click(inNode("a").getByRole("button", { name: "Expand prompt" }));
    const dialog = await screen.findByRole("dialog", { name: "Edit Prompt" });
    const big = within(dialog).getByPlaceholderText("Describe what you want...");
    expect(big.getAttribute("rows")).toBe("12");
    await waitFor(() => expect(document.activeElement).toBe(big));
    await userEvent.type(big, " in snow");
    expect(dataOf("a").inputs).toEqual({ prompt: "fox in snow" });
    expect(within(dialog).getAllByRole("button")).toHaveLength(1);
    await userEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["an image model with a prompt port shows it", "ImageNode", undefined, true],
    [
      "an image model without a known configuration hides it",
      "ImageNode",
      { provider: "fal", id: "fal-ai/unknown" },
      false,
    ],
    ["a video node always shows it", "VideoNode", { provider: "fal", id: "fal-ai/unknown" }, true],
  ] as const)("%s", (_name, kind, model, shown) => {
    show([node(kind, "n", model ? { model } : {})]);
    expect(inNode("n").queryByLabelText("Prompt") !== null).toBe(shown);
  });
});

describe("the run button", () => {
  it.each([
    ["no Fal key", null, "a fox", true],
    ["a blank prompt", "fal-key", "  ", true],
    ["a key and a prompt", "fal-key", "a fox", false],
  ])("is disabled with %s: %s", (_name, key, prompt, disabled) => {
    useSettingsStore.setState({ falApiKey: key });
    show([node("ImageNode", "a", { inputs: { prompt } })]);
    expect(runButton("a").disabled).toBe(disabled);
    expect(runButton("a").classList).toContain("disabled:opacity-30");
  });

  it("is enabled without a prompt for a model that has no prompt port", () => {
    show([node("ImageNode", "a", { model: { provider: "fal", id: "fal-ai/unknown" } })]);
    expect(runButton("a").disabled).toBe(false);
  });

  it("starts the run; while running it is a red stop button that cancels", async () => {
    show([node("ImageNode", "a", { inputs: { prompt: "a fox" } })]);
    await userEvent.click(runButton("a"));
    expect(runGeneration).toHaveBeenCalledWith("a", imageRunRules);
    act(() => useWorkflowStore.getState().updateNode("a", { runState: "running" }));
    const stop = runButton("a");
    expect(stop.getAttribute("title")).toBe("Stop");
    expect(stop.disabled).toBe(false);
    expect(stop.classList).toContain("bg-red-600");
    await userEvent.click(stop);
    expect(dataOf("a")).toMatchObject({ runState: "idle", errorMessage: CANCELLED_BY_USER });
  });
});

describe("the model menu", () => {
  it("lists the kind's presets, switches the model, and is disabled while running", async () => {
    show([node("ImageNode", "a")]);
    const trigger = inNode("a").getByTestId("model-menu");
    expect(trigger.textContent).toBe("Nano Banana Pro");
    await userEvent.click(trigger);
    const menu = await screen.findByRole("menu");
    expect(within(menu).getByText("Model")).toBeTruthy();
    const items = within(menu).getAllByRole("menuitemradio");
    expect(items.map((i) => i.textContent)).toEqual([
      "Nano Banana Pro",
      "GPT Image 1.5",
      "Grok Imagine Image",
      "Nano Banana",
      "Seedream 4.5",
      "Seedream 4",
    ]);
    expect(items[0]!.getAttribute("aria-checked")).toBe("true");
    expect(within(menu).getByRole("menuitem").textContent).toBe("Browse Fal Models");
    await userEvent.click(items[2]!);
    expect(dataOf("a").model).toEqual({ provider: "fal", id: "xai/grok-imagine-image" });
    act(() => useWorkflowStore.getState().updateNode("a", { runState: "running" }));
    expect((inNode("a").getByTestId("model-menu") as HTMLButtonElement).disabled).toBe(true);
  });

  it("puts a model that is no preset first, and picks from the Fal model browser", async () => {
    show([node("VideoNode", "v", { model: { provider: "fal", id: "fal-ai/some/video" } })]);
    await userEvent.click(inNode("v").getByTestId("model-menu"));
    const menu = await screen.findByRole("menu");
    const items = within(menu).getAllByRole("menuitemradio");
    expect(items[0]!.textContent).toBe("fal-ai/some/video");
    expect(items[0]!.getAttribute("aria-checked")).toBe("true");
    expect(items).toHaveLength(7);
    await userEvent.click(within(menu).getByRole("menuitem", { name: "Browse Fal Models" }));
    const browser = await screen.findByRole("dialog", { name: "browser" });
    expect(browser.dataset.nodeType).toBe("video");
    await userEvent.click(within(browser).getByText("pick flux"));
    expect(dataOf("v").model).toEqual({ provider: "fal", id: "fal-ai/flux/dev" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("the error line", () => {
  it.each([
    ["image: one line, cut", "ImageNode", "truncate", null],
    [
      "video: wraps, whole text as tooltip",
      "VideoNode",
      "whitespace-pre-wrap",
      "line one\nline two",
    ],
  ] as const)("%s", async (_name, kind, layout, title) => {
    const writeText = vi.fn(async () => {});
    Object.assign(navigator, { clipboard: { writeText } });
    show([node(kind, "n", { runState: "error", errorMessage: "line one\nline two" })]);
    const line = inNode("n").getByTestId("run-error");
    expect(line.textContent).toBe("line one\nline two");
    expect(line.classList).toContain(layout);
    expect(line.getAttribute("title")).toBe(title);
    await userEvent.click(inNode("n").getByRole("button", { name: "Copy error" }));
    expect(writeText).toHaveBeenCalledWith("line one\nline two");
  });

  it("is absent without a message", () => {
    show([node("ImageNode", "a", { errorMessage: null })]);
    expect(inNode("a").queryByTestId("run-error")).toBeNull();
  });
});

it("a model switch that drops ports re-draws the handles", async () => {
  show([node("ImageNode", "a", {}, true)]);
  const handleIds = () =>
    [...element("a").querySelectorAll<HTMLElement>(".react-flow__handle.target")].map(
      (h) => h.dataset.handleid,
    );
  expect(handleIds()).toEqual(["port:prompt", "port:image_urls"]);
  await userEvent.click(inNode("a").getByTestId("model-menu"));
  await userEvent.click(await screen.findByRole("menuitemradio", { name: "Grok Imagine Image" }));
  expect(handleIds()).toEqual(["port:prompt", "port:image_url"]);
});
