// What the canvas asks of the page around it (whether a modal layer covers
// it is the widget kit's rule, `isModalLayerOpen`).

/** Keys typed into a text field, a list box or editable text belong to it, not to the canvas. */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement ||
    target.isContentEditable
  );
}

/** Parts marked "nowheel" scroll themselves; the canvas leaves their wheel alone. */
export function isInsideNoWheel(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(".nowheel") !== null;
}
