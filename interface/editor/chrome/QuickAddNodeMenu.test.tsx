import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { QuickAddNodeMenu } from "./QuickAddNodeMenu";

function renderMenu(position = { x: 320, y: 180 }) {
  const onSelect = vi.fn();
  const onClose = vi.fn();
  const view = render(
    <QuickAddNodeMenu position={position} onSelect={onSelect} onClose={onClose} />,
  );
  return { onSelect, onClose, ...view, menu: screen.getByRole("menu", { name: "Add Node" }) };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("QuickAddNodeMenu", () => {
  it("offers the five kinds in order under its heading", () => {
    const { menu } = renderMenu();
    expect(menu.firstElementChild!.textContent).toBe("Add Node");
    expect(screen.getAllByRole("menuitem").map((row) => row.textContent)).toEqual([
      "Image",
      "Video",
      "Text",
      "Audio",
      "Media Upload",
    ]);
  });

  it.each([
    ["Image", "ImageNode"],
    ["Video", "VideoNode"],
    ["Text", "TextNode"],
    ["Audio", "AudioNode"],
    ["Media Upload", "MediaUploadNode"],
  ])("%s reports %s and leaves closing to the canvas", (label, type) => {
    const { onSelect, onClose } = renderMenu();
    fireEvent.mouseDown(screen.getByRole("menuitem", { name: label }));
    fireEvent.click(screen.getByRole("menuitem", { name: label }));
    expect(onSelect).toHaveBeenCalledExactlyOnceWith(type);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("menu")).toBeTruthy();
  });

  it.each<[string, () => void]>([
    ["Escape", () => fireEvent.keyDown(document.body, { key: "Escape" })],
    ["a press outside", () => fireEvent.mouseDown(document.body)],
  ])("closes on %s at once", (_, act) => {
    const { onClose } = renderMenu();
    act();
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("ignores other keys and presses inside", () => {
    const { onClose, menu } = renderMenu();
    fireEvent.keyDown(document.body, { key: "a" });
    fireEvent.mouseDown(menu);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("stops listening when it goes away", () => {
    const { onClose, unmount } = renderMenu();
    unmount();
    fireEvent.keyDown(document.body, { key: "Escape" });
    fireEvent.mouseDown(document.body);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("puts its top left corner at the window point", () => {
    const { menu } = renderMenu({ x: 320, y: 180 });
    expect([menu.style.left, menu.style.top]).toEqual(["320px", "180px"]);
  });

  it("lands on the window point inside a scaled page", () => {
    // The page drawn 1.25 times larger from its top left corner: a fixed box
    // at (l, t) lands at (1.25 l, 1.25 t) and is 1.25 times wider.
    const scale = 1.25;
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(200);
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(160);
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
      this: HTMLElement,
    ) {
      const left = parseFloat(this.style.left || "0") * scale;
      const top = parseFloat(this.style.top || "0") * scale;
      return DOMRect.fromRect({ x: left, y: top, width: 200 * scale, height: 160 * scale });
    });
    const { menu } = renderMenu({ x: 500, y: 250 });
    const landed = menu.getBoundingClientRect();
    expect([landed.left, landed.top]).toEqual([500, 250]);
  });
});
