import { useRef, useState, type ComponentType } from "react";
import { createEvent, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { Dialog, DialogContent, DialogTitle } from "./dialog";
import { FullWindowOverlay } from "./full-window-overlay";
import { isModalLayerOpen } from "./modal-layer";

type LayerProps = { onClose: () => void };

function KitDialog({ onClose }: LayerProps) {
  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
    >
      <DialogContent>
        <DialogTitle>Browse</DialogTitle>
        <button type="button">Inside</button>
      </DialogContent>
    </Dialog>
  );
}

function Overlay({ onClose }: LayerProps) {
  return (
    <FullWindowOverlay title="Viewer" onClose={onClose}>
      <button type="button">Inside</button>
    </FullWindowOverlay>
  );
}

// A canvas node that opens the layer: its own key handler (the graph
// canvas's selects and moves the node) sits above the layer in React's tree.
function Opener({ Layer, onNodeKey }: { Layer: ComponentType<LayerProps>; onNodeKey: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <div onKeyDown={onNodeKey}>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {open && <Layer onClose={() => setOpen(false)} />}
    </div>
  );
}

// jsdom has no full-screen mode: the page's record of it, as the web view keeps it.
function showFullScreen(element: Element | null) {
  Object.defineProperty(document, "fullscreenElement", { configurable: true, value: element });
}

afterEach(() => showFullScreen(null));

describe("isModalLayerOpen", () => {
  test("no layer, a closed dialog: no", () => {
    render(
      <Dialog open={false}>
        <DialogContent>
          <DialogTitle>Closed</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    expect(isModalLayerOpen(document)).toBe(false);
  });

  test("an open menu is one, and no longer once it has closed", () => {
    const view = render(<div role="menu">Copy Path</div>);
    expect(isModalLayerOpen(document)).toBe(true);
    view.unmount();
    expect(isModalLayerOpen(document)).toBe(false);
  });

  test("an element shown full screen (a player's own button) is one", () => {
    showFullScreen(document.createElement("video"));
    expect(isModalLayerOpen(document)).toBe(true);
  });
});

describe.each([
  ["a dialog of the kit", KitDialog],
  ["a full-window overlay", Overlay],
])("%s", (_name, Layer) => {
  function open() {
    const onNodeKey = vi.fn();
    render(<Opener Layer={Layer} onNodeKey={onNodeKey} />);
    const opener = screen.getByRole("button", { name: "Open" });
    opener.focus();
    fireEvent.click(opener);
    return { opener, onNodeKey };
  }

  test("is a modal layer while open, and holds the focus until it gives it back", async () => {
    const { opener } = open();
    const layer = screen.getByRole("dialog");
    expect(isModalLayerOpen(document)).toBe(true);
    expect(layer.contains(document.activeElement)).toBe(true);

    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(isModalLayerOpen(document)).toBe(false);
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  test("keys pressed in it reach neither the node that opened it nor the window", () => {
    const { onNodeKey } = open();
    const onWindowKey = vi.fn();
    window.addEventListener("keydown", onWindowKey);
    const inside = screen.getByRole("button", { name: "Inside" });
    for (const key of [{ key: "Delete" }, { key: "ArrowLeft" }, { key: "z", ctrlKey: true }]) {
      fireEvent.keyDown(inside, key);
    }
    window.removeEventListener("keydown", onWindowKey);
    expect(onNodeKey).not.toHaveBeenCalled();
    expect(onWindowKey).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  test("the Escape that closes it is marked as taken, so that layers below leave it", () => {
    open();
    const escape = createEvent.keyDown(document.activeElement!, { key: "Escape" });
    fireEvent(document.activeElement!, escape);
    expect(escape.defaultPrevented).toBe(true);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("FullWindowOverlay", () => {
  test("gives the focus to the element named for it, else takes it itself", () => {
    function Editor() {
      const ref = useRef<HTMLTextAreaElement>(null);
      return (
        <FullWindowOverlay title="Editor" onClose={() => {}} initialFocus={ref}>
          <button type="button">Copy</button>
          <textarea aria-label="Text" ref={ref} />
        </FullWindowOverlay>
      );
    }
    const view = render(<Editor />);
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Text" }));
    view.unmount();

    render(<Overlay onClose={() => {}} />);
    expect(document.activeElement).toBe(screen.getByRole("dialog", { name: "Viewer" }));
  });

  test("presses, clicks, wheel and the context menu inside stay out of the component showing it", () => {
    const below = vi.fn();
    render(
      <div
        onPointerDown={below}
        onMouseDown={below}
        onClick={below}
        onDoubleClick={below}
        onContextMenu={below}
        onWheel={below}
      >
        <Overlay onClose={() => {}} />
      </div>,
    );
    const inside = screen.getByRole("button", { name: "Inside" });
    fireEvent.pointerDown(inside);
    fireEvent.mouseDown(inside);
    fireEvent.click(inside);
    fireEvent.doubleClick(inside);
    fireEvent.contextMenu(inside);
    fireEvent.wheel(inside);
    expect(below).not.toHaveBeenCalled();
  });
});
