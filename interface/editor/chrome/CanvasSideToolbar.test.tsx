import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { AddNodePanel } from "./AddNodePanel";
import { CanvasSideToolbar } from "./CanvasSideToolbar";

const nextTurn = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const searchField = () => screen.queryByPlaceholderText("Search nodes…");

describe("CanvasSideToolbar", () => {
  it.each([
    ["Add Node", "onToggleNodesPanel"],
    ["Gallery", "onToggleGallery"],
    ["Settings", "onOpenSettings"],
  ] as const)("%s calls %s", (title, handler) => {
    const handlers = {
      onToggleNodesPanel: vi.fn(),
      onToggleGallery: vi.fn(),
      onOpenSettings: vi.fn(),
    };
    render(<CanvasSideToolbar nodesPanelOpen={false} {...handlers} />);
    fireEvent.click(screen.getByTitle(title));
    for (const [name, fn] of Object.entries(handlers)) {
      expect(fn).toHaveBeenCalledTimes(name === handler ? 1 : 0);
    }
  });

  it("its Add Node button toggles the open panel shut exactly once", async () => {
    const openings: boolean[] = [];
    function Canvas() {
      const [open, setOpen] = useState(false);
      const change = (next: boolean) => {
        openings.push(next);
        setOpen(next);
      };
      return (
        <>
          <CanvasSideToolbar
            nodesPanelOpen={open}
            onToggleNodesPanel={() => change(!open)}
            onToggleGallery={() => {}}
            onOpenSettings={() => {}}
          />
          <AddNodePanel
            isOpen={open}
            onOpenChange={change}
            onAddNode={() => {}}
            onImportFromFal={() => {}}
          />
        </>
      );
    }
    render(<Canvas />);
    const addNode = screen.getByTitle("Add Node");
    const press = () => {
      fireEvent.pointerDown(addNode);
      fireEvent.mouseDown(addNode);
      fireEvent.click(addNode);
    };
    press();
    expect(searchField()).not.toBeNull();
    await nextTurn();
    press();
    await nextTurn();
    expect(searchField()).toBeNull();
    expect(openings).toEqual([true, false]);
  });
});
