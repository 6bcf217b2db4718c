import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { beforeAll, describe, expect, it, vi } from "vitest";

vi.mock("../../app/invoke", () => ({
  invoke: async (cmd: string) => (cmd === "get_media_server_port" ? 4711 : null),
}));
vi.mock("../../models/useModelSchema", () => ({ useModelSchema: () => 0 }));

import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { WorkflowNode, WorkflowNodeKind } from "../../editor/types";
import { renderNodesOnGraph } from "../../testing/renderOnGraph";
import { FaceDetailContext, type FaceDetail } from "./faceDetail";
import {
  useHoldWhileFocused,
  useHoldWholeFace,
  useOverviewFace,
  WholeFaceHoldContext,
} from "./wholeFaceHold";

beforeAll(() => {
  HTMLMediaElement.prototype.load = () => {};
  HTMLMediaElement.prototype.pause = () => {};
  HTMLMediaElement.prototype.play = () => Promise.resolve();
});

const kinds: WorkflowNodeKind[] = [
  "TextNode",
  "ImageNode",
  "VideoNode",
  "AudioNode",
  "MediaUploadNode",
];

function node(kind: WorkflowNodeKind, data: Record<string, unknown> = {}, selected = false) {
  const made = createCanvasNode(kind, { x: 0, y: 0 }, 1, []);
  return { ...made, id: "n", selected, data: { ...made.data, ...data } } as WorkflowNode;
}

const element = () => document.querySelector<HTMLElement>(".react-flow__node")!;
const face = () => element().firstElementChild as HTMLElement;
const handles = () =>
  [...element().querySelectorAll<HTMLElement>(".react-flow__handle")].map((handle) => ({
    id: handle.dataset.handleid ?? null,
    type: handle.classList.contains("source") ? "source" : "target",
    connectable: handle.classList.contains("connectable"),
  }));
// The classes that give the face and its body (the face itself, seen from afar) their size.
const bodyOf = () =>
  face().matches("[data-node-body]")
    ? face()
    : face().querySelector("[data-node-body], .rounded-2xl.border")!;
const sizes = () =>
  [...new Set([...face().classList, ...bodyOf().classList])]
    .filter((name) => /^!?(min-|max-)?[wh]-/.test(name))
    .sort();

describe("overview faces", () => {
  it.each(kinds)("%s: no text, no controls, the whole face's handles and size", (kind) => {
    const shown = renderNodesOnGraph([node(kind)]);
    const wholeHandles = handles();
    const wholeSizes = sizes();
    expect(face().dataset.face).toBeUndefined();

    shown.setDetail("overview");
    expect(face().dataset.face).toBe("overview");
    expect(element().textContent).toBe("");
    expect(element().querySelectorAll("button, textarea, input, select, svg")).toHaveLength(0);
    expect(handles()).toEqual(wholeHandles);
    expect(sizes()).toEqual(wholeSizes);

    // Back at a readable zoom, the whole face again.
    shown.setDetail("whole");
    expect(face().dataset.face).toBeUndefined();
    expect(handles()).toEqual(wholeHandles);
  });

  it.each(kinds)("%s: selection, the run's progress and an error stay in sight", (kind) => {
    const { unmount } = renderNodesOnGraph([node(kind, {}, true)], undefined, {
      detail: "overview",
    });
    expect(face().style.outlineColor).not.toBe("");
    expect(screen.queryByTestId("overview-progress")).toBeNull();
    unmount();

    const running = renderNodesOnGraph(
      [node(kind, { runState: "running", progress: 0.4 })],
      undefined,
      {
        detail: "overview",
      },
    );
    expect(face().style.outlineColor).toBe("");
    const bar = screen.getByTestId("overview-progress");
    // The upload's copy tells no progress: its bar is full while it runs.
    expect(bar.style.width).toBe(kind === "MediaUploadNode" ? "100%" : "40%");
    running.unmount();

    if (kind === "MediaUploadNode") return;
    renderNodesOnGraph([node(kind, { runState: "error", error: "failed" })], undefined, {
      detail: "overview",
    });
    expect(screen.getByTestId("overview-error")).toBeTruthy();
    expect(element().textContent).toBe("");
  });

  it("shows an image node's output picture and a text node's text as lines", () => {
    renderNodesOnGraph(
      [
        {
          ...node("ImageNode", { lastOutputUrl: "/home/u/Documents/Vellarion/Outputs/a.png" }),
          id: "i",
        },
        {
          ...node("TextNode", { text: "a".repeat(100) + "\nshort" }),
          id: "t",
          position: { x: 400, y: 0 },
        },
      ],
      undefined,
      { detail: "overview" },
    );
    const image = document.querySelector<HTMLImageElement>('[data-id="i"] img')!;
    expect(image.getAttribute("src")).toContain("a.png");
    // 100 characters take three lines of the text area, the short line one.
    expect(screen.getByTestId("overview-text").style.height).toBe("5rem");
  });

  it("keeps the whole face while a field of it has the focus", () => {
    const shown = renderNodesOnGraph([node("TextNode", { text: "hello" })]);
    const field = element().querySelector("textarea")!;
    act(() => field.focus());
    fireEvent.focus(field);
    shown.setDetail("overview");
    expect(face().dataset.face).toBeUndefined();
    expect(element().querySelector("textarea")).toBe(field);

    act(() => field.blur());
    fireEvent.blur(field);
    expect(face().dataset.face).toBe("overview");
  });
});

function Held({ playing }: { playing: boolean }) {
  useHoldWholeFace(playing);
  return null;
}

function Probe({ playing }: { playing: boolean }) {
  const { overview, hold } = useOverviewFace();
  if (overview) return <p>overview</p>;
  return (
    <WholeFaceHoldContext value={hold}>
      <p>whole</p>
      <Held playing={playing} />
    </WholeFaceHoldContext>
  );
}

describe("holding the whole face", () => {
  const at = (detail: FaceDetail, playing: boolean) => (
    <FaceDetailContext value={detail}>
      <Probe playing={playing} />
    </FaceDetailContext>
  );

  it("is whole while something of it holds it, and an overview once it lets go", () => {
    const { rerender } = render(at("whole", true));
    rerender(at("overview", true));
    expect(screen.getByText("whole")).toBeTruthy();
    rerender(at("overview", false));
    expect(screen.getByText("overview")).toBeTruthy();
    // Nothing holds it any more: a whole face that stops playing at an overview's zoom goes.
    rerender(at("whole", false));
    expect(screen.getByText("whole")).toBeTruthy();
  });

  it("renders a face drawn whole nothing again as a hold starts or ends; at an overview's zoom its end does", () => {
    let renders = 0;
    function Toggle() {
      const [on, setOn] = useState(false);
      useHoldWholeFace(on);
      return <button onClick={() => setOn((was) => !was)}>{on ? "held" : "free"}</button>;
    }
    function Counted() {
      const { overview, hold } = useOverviewFace();
      renders += 1;
      if (overview) return <p>overview</p>;
      return (
        <WholeFaceHoldContext value={hold}>
          <Toggle />
        </WholeFaceHoldContext>
      );
    }
    const at = (detail: FaceDetail) => (
      <FaceDetailContext value={detail}>
        <Counted />
      </FaceDetailContext>
    );
    const { rerender } = render(at("whole"));
    const before = renders;
    fireEvent.click(screen.getByText("free"));
    fireEvent.click(screen.getByText("held"));
    expect(renders).toBe(before);

    fireEvent.click(screen.getByText("free"));
    rerender(at("overview"));
    fireEvent.click(screen.getByText("held"));
    expect(screen.getByText("overview")).toBeTruthy();
  });

  it("holds a face drawn whole while a field of it has the focus, and renders it nothing again for it", () => {
    let renders = 0;
    function Face() {
      const { overview, hold } = useOverviewFace();
      return overview ? (
        <p>overview</p>
      ) : (
        <WholeFaceHoldContext value={hold}>
          <Fields />
        </WholeFaceHoldContext>
      );
    }
    function Fields() {
      renders += 1;
      const focus = useHoldWhileFocused();
      return (
        <div {...focus}>
          <input aria-label="first" />
          <input aria-label="second" />
        </div>
      );
    }
    const at = (detail: FaceDetail) => (
      <FaceDetailContext value={detail}>
        <Face />
      </FaceDetailContext>
    );
    const { rerender } = render(at("whole"));
    const before = renders;
    const first = screen.getByLabelText("first");
    const second = screen.getByLabelText("second");
    fireEvent.focus(first);
    fireEvent.blur(first, { relatedTarget: second });
    fireEvent.focus(second);
    expect(renders).toBe(before);
    rerender(at("overview"));
    expect(screen.getByLabelText("second")).toBe(second);
    fireEvent.blur(second);
    expect(screen.getByText("overview")).toBeTruthy();
  });
});
