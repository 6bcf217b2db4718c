// Controls a user presses: buttons, links and menu items of any kind.
const CONTROLS =
  "button, a[href], [role='button'], [role='link'], [role^='menuitem'], [role='tab'], [role='switch'], [role='checkbox'], [role='radio']";

const words = (text: string | null | undefined) => (text ?? "").replace(/\s+/g, " ").trim();

function givenName(control: Element): string | null {
  const labelledBy = control.getAttribute("aria-labelledby");
  if (labelledBy !== null) {
    return labelledBy
      .split(/\s+/)
      .map((id) => control.ownerDocument.getElementById(id)?.textContent ?? "")
      .join(" ");
  }
  return control.getAttribute("aria-label");
}

/**
 * The controls under `root` whose given name (an aria-label or the texts
 * it points to) leaves out the text they show, as "name | shown": a person
 * who reads a control's text must find it in its name, so that speaking or
 * searching for it finds the control. Empty when there are none.
 */
export function namesWithoutTheirText(root: ParentNode): string[] {
  return [...root.querySelectorAll(CONTROLS)].flatMap((control) => {
    const name = givenName(control);
    const shown = words(control.textContent);
    if (name === null || shown === "") return [];
    return words(name).toLowerCase().includes(shown.toLowerCase()) ? [] : [`${name} | ${shown}`];
  });
}
