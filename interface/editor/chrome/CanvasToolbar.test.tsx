import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { ReactFlow, ReactFlowProvider, useReactFlow, type ReactFlowInstance } from "@xyflow/react";
import userEvent from "@testing-library/user-event";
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

  // Typed the way a person types it: over the whole value, or backspacing
  // through it. Nothing reaches the view before Enter or leaving the field.
  it.each([
    ["{Control>}a{/Control}60", "{Enter}", "60", 0.6],
    ["{Control>}a{/Control}60", "{Tab}", "60", 0.6],
    ["{Backspace}{Backspace}50", "{Enter}", "150", 1.5],
    ["{Backspace}", "{Enter}", "10", 0.1],
    ["{Control>}a{/Control}200", "{Enter}", "200", 2],
    ["{Control>}a{/Control}75.9", "{Enter}", "75", 0.75],
  ])(
    "typing %j then %s shows %j and sets the zoom to %d, offsets kept",
    async (typed, end, shown, zoom) => {
      const { field, view } = renderToolbar();
      await waitFor(() => expect(view()).toEqual(startViewport));
      const user = userEvent.setup();
      await user.click(field);
      await user.keyboard(typed);
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
      expect(view()).toEqual(startViewport);
      await user.keyboard(end);
      expect(field.value).toBe(shown);
      await waitFor(() => expect(view()).toEqual({ x: 30, y: -40, zoom }));
    },
  );

  it.each([
    ["{Control>}a{/Control}5{Enter}"],
    ["{Control>}a{/Control}250{Enter}"],
    ["{Control>}a{/Control}9{Tab}"],
    ["{Control>}a{/Control}201{Enter}"],
    ["{Control>}a{/Control}{Backspace}{Enter}"],
    ["{Control>}a{/Control}abc{Enter}"],
    ["{Control>}a{/Control}50{Escape}"],
  ])("%j puts back the shown value and leaves the view", async (keys) => {
    const { field, view } = renderToolbar();
    await waitFor(() => expect(view()).toEqual(startViewport));
    const user = userEvent.setup();
    await user.click(field);
    await user.keyboard(keys);
    expect(field.value).toBe("100");
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(view()).toEqual(startViewport);
  });

  it("takes the Escape that puts back what was typed, so that no layer closes with it", async () => {
    const { field } = renderToolbar();
    const user = userEvent.setup();
    await user.click(field);
    await user.keyboard("7");
    const taken: boolean[] = [];
    const onKeyDown = (event: KeyboardEvent) => taken.push(event.defaultPrevented);
    window.addEventListener("keydown", onKeyDown);
    await user.keyboard("{Escape}{Escape}");
    window.removeEventListener("keydown", onKeyDown);
    expect(taken).toEqual([true, false]);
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
