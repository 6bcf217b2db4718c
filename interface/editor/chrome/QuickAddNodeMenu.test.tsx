import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CanvasSideToolbar } from "./CanvasSideToolbar";
import { QuickAddNodeMenu } from "./QuickAddNodeMenu";

// Stands for the graph canvas, which keeps presses on a node (and, in pan
// mode, on its background) from going further.
function pressStopper(): HTMLElement {
  const element = document.createElement("div");
  for (const type of ["pointerdown", "mousedown"]) {
    element.addEventListener(type, (event) => event.stopImmediatePropagation());
  }
  return document.body.appendChild(element);
}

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
  vi.unstubAllGlobals();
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
    fireEvent.pointerDown(screen.getByRole("menuitem", { name: label }));
    fireEvent.click(screen.getByRole("menuitem", { name: label }));
    expect(onSelect).toHaveBeenCalledExactlyOnceWith(type);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("menu")).toBeTruthy();
  });

  it.each<[string, () => void]>([
    ["Escape", () => fireEvent.keyDown(document.body, { key: "Escape" })],
    ["a press outside", () => fireEvent.pointerDown(document.body)],
  ])("closes on %s at once", (_, act) => {
    const { onClose } = renderMenu();
    act();
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("closes on a press that the element under it stops", () => {
    const { onClose } = renderMenu();
    fireEvent.pointerDown(pressStopper());
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("closes when the side toolbar's Add Node button is pressed", async () => {
    const onToggleNodesPanel = vi.fn();
    const { onClose } = renderMenu();
    render(
      <CanvasSideToolbar
        nodesPanelOpen={false}
        onToggleNodesPanel={onToggleNodesPanel}
        onToggleGallery={() => {}}
        onOpenSettings={() => {}}
      />,
    );
    await userEvent.setup().click(screen.getByTitle("Add Node"));
    expect(onClose).toHaveBeenCalledOnce();
    expect(onToggleNodesPanel).toHaveBeenCalledOnce();
  });

  it("ignores other keys and presses inside", () => {
    const { onClose, menu } = renderMenu();
    fireEvent.keyDown(document.body, { key: "a" });
    fireEvent.pointerDown(menu);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("stops listening when it goes away", () => {
    const { onClose, unmount } = renderMenu();
    unmount();
    fireEvent.keyDown(document.body, { key: "Escape" });
    fireEvent.pointerDown(document.body);
    expect(onClose).not.toHaveBeenCalled();
  });

  // Its size as drawn (rows in rem, at the interface scale), and the window's.
  function measureAs(width: number, height: number, window = { width: 1280, height: 800 }) {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
      this: HTMLElement,
    ) {
      return this.getAttribute("role") === "menu"
        ? new DOMRect(0, 0, width, height)
        : new DOMRect();
    });
    vi.stubGlobal("innerWidth", window.width);
    vi.stubGlobal("innerHeight", window.height);
  }

  const cornerOf = (menu: HTMLElement) => [menu.style.left, menu.style.top];

  it.each([
    ["where it fits", { x: 320, y: 180 }, ["320px", "180px"]],
    ["where it just fits", { x: 1000, y: 500 }, ["1000px", "500px"]],
    ["moved left by what it would overflow", { x: 1200, y: 180 }, ["1000px", "180px"]],
    ["moved up by what it would overflow", { x: 320, y: 700 }, ["320px", "500px"]],
    ["moved up and left near the bottom right corner", { x: 1270, y: 790 }, ["1000px", "500px"]],
  ])("puts its top left corner at the window point %s", (_, point, corner) => {
    measureAs(280, 300);
    const { menu } = renderMenu(point);
    expect(cornerOf(menu)).toEqual(corner);
  });

  it("shows its top left corner in a window smaller than itself", () => {
    measureAs(280, 300, { width: 240, height: 200 });
    const { menu } = renderMenu({ x: 100, y: 150 });
    expect(cornerOf(menu)).toEqual(["0px", "0px"]);
  });

  it("moves by its size as drawn, which grows with the interface scale", () => {
    measureAs(420, 450);
    const { menu } = renderMenu({ x: 1000, y: 500 });
    expect(cornerOf(menu)).toEqual(["860px", "350px"]);
  });

  it("stays inside the window when the window shrinks", () => {
    measureAs(280, 300);
    const { menu } = renderMenu({ x: 900, y: 400 });
    expect(cornerOf(menu)).toEqual(["900px", "400px"]);
    act(() => {
      vi.stubGlobal("innerWidth", 1000);
      vi.stubGlobal("innerHeight", 600);
      window.dispatchEvent(new Event("resize"));
    });
    expect(cornerOf(menu)).toEqual(["720px", "300px"]);
  });
});
