import { act, render } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { createViewFeed } from "./viewFeed";
import { VIEW_MOVING_CLASS, VIEW_SETTLE_MS, ViewMotionMarker } from "./ViewMotionMarker";

afterEach(() => vi.useRealTimers());

function renderMarker() {
  const feed = createViewFeed({ x: 0, y: 0, zoom: 1 });
  const view = render(<ViewMotionMarker feed={feed} />);
  const move = (x: number) => act(() => feed.setViewport({ x, y: 0, zoom: 1 }));
  const resize = (width: number) => act(() => feed.setSize(width, 800));
  return { ...view, move, resize };
}

const marked = () => document.documentElement.classList.contains(VIEW_MOVING_CLASS);

it("marks the document while the view moves and clears it once the view has been still", () => {
  vi.useFakeTimers();
  const { move, resize, unmount } = renderMarker();
  expect(marked()).toBe(false);
  // The canvas measured, or resized, is no motion of its view.
  resize(1280);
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
