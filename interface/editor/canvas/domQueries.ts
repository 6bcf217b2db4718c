// What the canvas asks of the page around it.

const DIALOG_SELECTOR = "[data-slot='dialog-overlay'], [role='dialog']";

export function isDialogOpen(doc: Document): boolean {
  return doc.querySelector(DIALOG_SELECTOR) !== null;
}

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
