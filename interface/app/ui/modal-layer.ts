import { useMemo, useRef, type SyntheticEvent } from "react";

// A dialog of the kit and a full-window overlay are both marked role
// "dialog" (the kit's backdrop carries its slot besides); an open menu (the
// kit's drop-down and context menus, the gallery card's, the quick-add menu)
// is role "menu", and none of them is in the page while closed.
const MODAL_LAYER_SELECTOR = "[data-slot='dialog-overlay'], [role='dialog'], [role='menu']";

/**
 * Whether a modal layer covers the page: a dialog, a full-window overlay, an
 * open menu, or an element shown full screen (a player's own full-screen
 * button). Keys pressed while one is open belong to it, not to what lies
 * below: Delete in a node's menu must not delete the node behind it.
 */
export function isModalLayerOpen(doc: Document): boolean {
  return doc.fullscreenElement != null || doc.querySelector(MODAL_LAYER_SELECTOR) !== null;
}

/**
 * A modal layer is drawn into the page's body, but React still hands its
 * events to the component that shows it (a canvas node, whose keys select
 * and move it): they end at the layer.
 */
export function stopAtLayer<E extends SyntheticEvent>(handler?: (event: E) => void) {
  return (event: E) => {
    handler?.(event);
    event.stopPropagation();
  };
}

/**
 * Gives the focus back, when a layer closes, to the element that had it when
 * the layer opened. The dialog building block hands it to the dialog's
 * trigger, and these layers are opened from elsewhere. `remember` runs before
 * the layer moves the focus in, `restore` once it has closed.
 */
export function useFocusReturn() {
  const opener = useRef<Element | null>(null);
  return useMemo(
    () => ({
      remember() {
        opener.current = document.activeElement;
      },
      restore(event: Event) {
        event.preventDefault();
        const target = opener.current;
        opener.current = null;
        if (target instanceof HTMLElement && target.isConnected) {
          target.focus({ preventScroll: true });
        }
      },
    }),
    [],
  );
}
