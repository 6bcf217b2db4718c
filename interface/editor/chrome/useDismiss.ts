import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";

export type DismissOptions = {
  /**
   * Presses count only from the turn of the event loop after the control
   * appeared, so that the press that opened it does not close it again.
   */
  pressesFromNextTurn?: boolean;
};

function isInside(element: HTMLElement | null, target: EventTarget | null): boolean {
  return element !== null && target instanceof Node && element.contains(target);
}

// The control's own toggle (an element that says it controls it) opens and
// closes it by itself; a press there is not one from outside.
function isOnToggle(element: HTMLElement | null, target: EventTarget | null): boolean {
  if (!element?.id || !(target instanceof Element)) return false;
  const controls = target.closest("[aria-controls]")?.getAttribute("aria-controls") ?? "";
  return controls.split(/\s+/).includes(element.id);
}

/**
 * Closes a floating control on Escape anywhere (unless a layer above took
 * it) and on a press anywhere outside it, while the caller is mounted. Presses are seen on their way
 * down to their target: the graph canvas stops those on a node and, in pan
 * mode, those on its background before they would reach the document.
 */
export function useDismiss(
  ref: RefObject<HTMLElement | null>,
  onDismiss: () => void,
  { pressesFromNextTurn = false }: DismissOptions = {},
): void {
  const onDismissRef = useRef(onDismiss);
  useLayoutEffect(() => {
    onDismissRef.current = onDismiss;
  });

  useEffect(() => {
    // Escape closes the topmost layer only: one that a layer above has
    // taken is not this control's, and the one that closes it is taken, so
    // that the layers below (the gallery) stay as they are.
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      onDismissRef.current();
    };
    const onPointerDown = (event: PointerEvent) => {
      if (isInside(ref.current, event.target) || isOnToggle(ref.current, event.target)) return;
      onDismissRef.current();
    };
    const listen = () => document.addEventListener("pointerdown", onPointerDown, true);
    document.addEventListener("keydown", onKeyDown);
    let listenTimer: ReturnType<typeof setTimeout> | undefined;
    if (pressesFromNextTurn) listenTimer = setTimeout(listen, 0);
    else listen();
    return () => {
      clearTimeout(listenTimer);
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, [ref, pressesFromNextTurn]);
}
