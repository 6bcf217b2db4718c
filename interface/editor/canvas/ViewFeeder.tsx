import { useViewport } from "@xyflow/react";
import { useCallback, useLayoutEffect, type Ref } from "react";
import type { ViewFeed } from "./viewFeed";

/**
 * Feeds the canvas's view to `feed` at every change of the viewport,
 * whatever changes it (wheel, drag, pinch, a fit, a viewport set from a
 * stored workflow). Rendered inside the graph canvas; it renders nothing,
 * and is the only component that renders at every frame of a motion.
 */
export function ViewFeeder({ feed }: { feed: ViewFeed }) {
  const { x, y, zoom } = useViewport();
  useLayoutEffect(() => feed.setViewport({ x, y, zoom }), [feed, x, y, zoom]);
  return null;
}

function assignRef<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === "function") ref(value);
  else if (ref) ref.current = value;
}

/**
 * A ref for the canvas element that feeds its size to `feed` (now and at
 * every change) and hands the element on to `forwarded`.
 */
export function useSizeFeedRef(
  feed: ViewFeed,
  forwarded: Ref<HTMLDivElement> | undefined,
): (element: HTMLDivElement | null) => (() => void) | undefined {
  return useCallback(
    (element: HTMLDivElement | null) => {
      assignRef(forwarded, element);
      if (!element) return undefined;
      const measure = () => feed.setSize(element.offsetWidth, element.offsetHeight);
      measure();
      const observer = new ResizeObserver(measure);
      observer.observe(element);
      return () => {
        observer.disconnect();
        assignRef(forwarded, null);
      };
    },
    [feed, forwarded],
  );
}
