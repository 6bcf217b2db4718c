import { ReactFlowProvider, useReactFlowStoreApi } from "@xyflow/react";
import { act, render } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { VIEW_MOVING_CLASS, VIEW_SETTLE_MS, ViewMotionMarker } from "./ViewMotionMarker";

afterEach(() => vi.useRealTimers());

function renderMarker() {
  let api: ReturnType<typeof useReactFlowStoreApi>["viewportStore"] | undefined;
  function GrabStore() {
    api = useReactFlowStoreApi().viewportStore;
    return null;
  }
  const view = render(
    <ReactFlowProvider>
      <GrabStore />
      <ViewMotionMarker />
    </ReactFlowProvider>,
  );
  const move = (x: number) => act(() => api!.setState({ transform: [x, 0, 1] }));
  return { ...view, move };
}

const marked = () => document.documentElement.classList.contains(VIEW_MOVING_CLASS);

it("marks the document while the view moves and clears it once the view has been still", () => {
  vi.useFakeTimers();
  const { move, unmount } = renderMarker();
  expect(marked()).toBe(false);
  move(10);
  expect(marked()).toBe(true);
  // Each move keeps the mark for the settle time from that move on.
  act(() => vi.advanceTimersByTime(VIEW_SETTLE_MS - 10));
  move(20);
  act(() => vi.advanceTimersByTime(VIEW_SETTLE_MS - 10));
  expect(marked()).toBe(true);
  act(() => vi.advanceTimersByTime(10));
  expect(marked()).toBe(false);
  // Leaving the canvas mid-motion leaves no mark behind.
  move(30);
  unmount();
  expect(marked()).toBe(false);
});
