import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { ReactFlow, ReactFlowProvider, useReactFlow, type ReactFlowInstance } from "@xyflow/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useWorkflowStore } from "../workflowStore";
import { CanvasToolbar } from "./CanvasToolbar";

const startViewport = { x: 30, y: -40, zoom: 1 };

function renderToolbar(
  onToolChange = vi.fn(),
  activeTool: "select" | "pan" = "select",
  viewport = startViewport,
) {
  let flow: ReactFlowInstance | undefined;
  function Probe() {
    flow = useReactFlow();
    return null;
  }
  render(
    <ReactFlowProvider>
      <div style={{ width: 800, height: 600 }}>
        <ReactFlow nodes={[]} edges={[]} defaultViewport={viewport} minZoom={0.1} maxZoom={2} />
      </div>
      <CanvasToolbar activeTool={activeTool} onToolChange={onToolChange} />
      <Probe />
    </ReactFlowProvider>,
  );
  const field = screen.getByRole("spinbutton", { name: "Zoom" }) as HTMLInputElement;
  return { field, flow: () => flow!, view: () => flow!.getViewport() };
}

// The open workflow's viewport is the view's, as the canvas keeps it.
beforeEach(() => {
  useWorkflowStore.getState().loadWorkflow("open", "Open", [], [], startViewport);
});

describe("CanvasToolbar zoom field", () => {
  it("starts at the view's zoom in whole percent", async () => {
    const { field } = renderToolbar(vi.fn(), "select", { x: 0, y: 0, zoom: 0.456 });
    await waitFor(() => expect(field.value).toBe("46"));
  });

  it.each(["5", "250", "9", "201", "abc", ""])("ignores %j", async (text) => {
    const { field, view } = renderToolbar();
    await waitFor(() => expect(view()).toEqual(startViewport));
    fireEvent.change(field, { target: { value: text } });
    expect(field.value).toBe("100");
    expect(view()).toEqual(startViewport);
  });

  it.each([
    ["50", 50],
    ["10", 10],
    ["200", 200],
    ["75.9", 75],
  ])("accepts %j as %d percent and keeps the offsets", async (text, percent) => {
    const { field, view } = renderToolbar();
    await waitFor(() => expect(view()).toEqual(startViewport));
    fireEvent.change(field, { target: { value: text } });
    expect(field.value).toBe(String(percent));
    await waitFor(() => expect(view()).toEqual({ x: 30, y: -40, zoom: percent / 100 }));
  });

  it.each([
    ["Zoom In", 1.2, "120"],
    ["Zoom Out", 1 / 1.2, "83"],
  ])("%s steps the zoom and shows it rounded shortly after", async (title, zoom, shown) => {
    const { field, view } = renderToolbar();
    await waitFor(() => expect(view()).toEqual(startViewport));
    fireEvent.click(screen.getByTitle(title));
    await waitFor(() => expect(view().zoom).toBeCloseTo(zoom, 6));
    await waitFor(() => expect(field.value).toBe(shown));
  });

  it("shows the zoom of each workflow the canvas opens, not a later zoom from elsewhere", async () => {
    const { field, flow } = renderToolbar();
    await waitFor(() => expect(field.value).toBe("100"));
    // What the canvas does to open a workflow: its viewport goes into the
    // workflow store, then into the view.
    const open = async (id: string, zoom: number) => {
      act(() => useWorkflowStore.getState().loadWorkflow(id, id, [], [], { x: 0, y: 0, zoom }));
      await act(() => flow().setViewport({ x: 0, y: 0, zoom }));
    };
    await open("drawn-at-half", 0.5);
    expect(field.value).toBe("50");
    await act(() => flow().setViewport({ x: 0, y: 0, zoom: 0.3 }));
    expect(field.value).toBe("50");
    await open("drawn-large", 1.5);
    expect(field.value).toBe("150");
  });

  it("does not follow zoom changes made elsewhere", async () => {
    const { field, flow, view } = renderToolbar();
    await waitFor(() => expect(view()).toEqual(startViewport));
    // What the wheel, a pinch or the F key does to the view.
    await act(() => flow().setViewport({ x: 0, y: 0, zoom: 0.3 }));
    expect(view().zoom).toBeCloseTo(0.3, 6);
    await act(() => new Promise((resolve) => setTimeout(resolve, 80)));
    expect(field.value).toBe("100");
  });
});

describe("CanvasToolbar tools", () => {
  it.each([
    ["Select", "select"],
    ["Pan (Hold Space)", "pan"],
  ])("%s reports %j", (title, tool) => {
    const onToolChange = vi.fn();
    renderToolbar(onToolChange);
    fireEvent.click(screen.getByTitle(title));
    expect(onToolChange).toHaveBeenCalledExactlyOnceWith(tool);
  });

  it("shows the active tool pressed", () => {
    renderToolbar(vi.fn(), "pan");
    expect(screen.getByTitle("Pan (Hold Space)").getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByTitle("Select").getAttribute("aria-pressed")).toBe("false");
  });
});
