import { describe, expect, it } from "vitest";
import type { ModelPort } from "../models/modelConfig";
import { InputPortHandles } from "./InputPortHandles";
import { renderInsideNode } from "../testing/renderOnGraph";

const port = (key: string, type: string, extra: Partial<ModelPort> = {}): ModelPort =>
  ({ key, label: key.toUpperCase(), type, ...extra }) as ModelPort;

function handles(container: HTMLElement) {
  return [...container.querySelectorAll<HTMLElement>(".react-flow__handle.target")];
}

function labels(container: HTMLElement) {
  return [...container.querySelectorAll<HTMLElement>("[data-port-label]")];
}

const dotOf = (handle: HTMLElement) => handle.querySelector<HTMLElement>("[data-handle-dot]")!;

describe("input-port handles", () => {
  it("draws none for a model without ports", () => {
    const { container } = renderInsideNode(<InputPortHandles ports={[]} selected={false} />);
    expect(handles(container)).toEqual([]);
    expect(labels(container)).toEqual([]);
  });

  // Where they land is a matter of layout, which the canvas's end-to-end
  // test measures in the real app (tests/e2e/canvas.test.mjs).
  it("draws one 24 px handle per port, in order, and one label each", () => {
    const ports = [port("prompt", "text"), port("image_url", "image"), port("video", "video")];
    const { container } = renderInsideNode(<InputPortHandles ports={ports} selected={false} />);
    const shown = handles(container);
    expect(shown.map((h) => h.dataset.handleid)).toEqual([
      "port:prompt",
      "port:image_url",
      "port:video",
    ]);
    for (const handle of shown) {
      expect([handle.style.width, handle.style.height]).toEqual(["1.5rem", "1.5rem"]);
      expect(handle.style.transform).toBe("none");
      expect(dotOf(handle).className).toMatch(
        /\bsize-3\.5\b.*group-hover\/handle:size-\[1\.125rem\]/,
      );
    }
    expect(labels(container).map((l) => l.textContent)).toEqual(["PROMPT", "IMAGE_URL", "VIDEO"]);
  });

  it.each([
    ["image", "border-violet-500", "text-violet-400", false],
    ["images", "border-violet-500", "text-violet-400", true],
    ["video", "border-emerald-500", "text-emerald-400", false],
    ["text", "border-blue-500", "text-blue-400", false],
    ["audio", "border-orange-500", "text-orange-400", false],
    ["mask", "border-zinc-400", "text-zinc-400", false],
  ])("a %s port: dot %s, label %s", (type, dot, label, halo) => {
    const { container } = renderInsideNode(
      <InputPortHandles ports={[port("in", type)]} selected />,
    );
    const dotClasses = dotOf(handles(container)[0]!).classList;
    expect(dotClasses).toContain(dot);
    expect(dotClasses.contains("ring-violet-500/40")).toBe(halo);
    expect(labels(container)[0]!.classList).toContain(label);
  });

  it("a disabled port takes no connection and is drawn dark grey at 40 %", () => {
    const ports = [port("image", "image"), port("video", "video")];
    const { container } = renderInsideNode(
      <InputPortHandles ports={ports} selected disabledKeys={new Set(["video"])} />,
    );
    const [open, closed] = handles(container);
    expect(open!.classList).toContain("connectable");
    expect(open!.classList).toContain("connectableend");
    expect(open!.classList).not.toContain("opacity-40");
    expect(closed!.classList).not.toContain("connectable");
    expect(closed!.classList).not.toContain("connectablestart");
    expect(closed!.classList).not.toContain("connectableend");
    expect(closed!.classList).toContain("opacity-40");
    expect(dotOf(closed!).classList).toContain("border-zinc-700");
    expect(dotOf(closed!).classList).not.toContain("border-emerald-500");
    const closedLabel = labels(container)[1]!;
    expect(closedLabel.classList).toContain("text-zinc-600");
    expect(closedLabel.classList).toContain("opacity-40");
  });

  it("marks a required port's label with a red star and semibold text", () => {
    const ports = [port("prompt", "text", { required: true }), port("seed_image", "image")];
    const { container } = renderInsideNode(<InputPortHandles ports={ports} selected />);
    const [required, optional] = labels(container);
    expect(required!.textContent).toBe("PROMPT*");
    expect(required!.classList).toContain("font-semibold");
    expect(required!.querySelector("span")!.classList).toContain("text-red-500");
    expect(optional!.textContent).toBe("SEED_IMAGE");
    expect(optional!.classList).toContain("font-medium");
  });

  it("shows labels while the node is selected, else only while the pointer is over the node", () => {
    const ports = [port("prompt", "text")];
    const column = (container: HTMLElement) =>
      container.querySelector<HTMLElement>("[data-port-labels]")!;
    const selected = renderInsideNode(<InputPortHandles ports={ports} selected />);
    expect(column(selected.container).contains(labels(selected.container)[0]!)).toBe(true);
    expect(column(selected.container).classList).toContain("opacity-100");
    expect(column(selected.container).classList).not.toContain("hidden");
    selected.unmount();

    const idle = renderInsideNode(<InputPortHandles ports={ports} selected={false} />);
    const hidden = column(idle.container).classList;
    expect(hidden).toContain("hidden");
    expect(hidden).toContain("opacity-0");
    expect(hidden).toContain("group-hover/node:flex");
    expect(hidden).toContain("group-hover/node:opacity-100");
    expect(hidden).toContain("pointer-events-none");
  });
});
