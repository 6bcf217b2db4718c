import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuTrigger,
} from "./context-menu";

function NodeMenu({ onDuplicate = () => {}, onKeep = () => {} }) {
  return (
    <ContextMenu>
      <ContextMenuTrigger className="area">
        <span>Node</span>
      </ContextMenuTrigger>
      <ContextMenuContent className="min-w-40">
        <ContextMenuItem onSelect={onDuplicate}>Duplicate</ContextMenuItem>
        <ContextMenuItem
          onSelect={(event) => {
            event.preventDefault();
            onKeep();
          }}
        >
          Keep open
        </ContextMenuItem>
        <ContextMenuItem variant="destructive" inset>
          Delete
        </ContextMenuItem>
      </ContextMenuContent>
    </ContextMenu>
  );
}

async function openAtPointer(user: ReturnType<typeof userEvent.setup>) {
  await user.pointer({ keys: "[MouseRight]", target: screen.getByText("Node") });
}

describe("ContextMenu", () => {
  it("opens on a secondary click inside its trigger, with every part slotted", async () => {
    const user = userEvent.setup();
    render(<NodeMenu />);
    const trigger = document.querySelector('[data-slot="context-menu-trigger"]')!;
    expect(trigger.className).toBe("area");

    await user.click(screen.getByText("Node"));
    expect(screen.queryByRole("menu")).toBeNull();

    await openAtPointer(user);
    const menu = screen.getByRole("menu");
    expect(menu.dataset.slot).toBe("context-menu-content");
    expect(menu.className).toContain("min-w-40");
    expect(menu.className).not.toContain("min-w-32");
    expect(menu.className).not.toMatch(/animate|fade|zoom|slide/);
    const items = screen.getAllByRole("menuitem");
    expect(items.map((element) => element.dataset.slot)).toEqual([
      "context-menu-item",
      "context-menu-item",
      "context-menu-item",
    ]);
    expect(screen.getByRole("menuitem", { name: "Delete" }).dataset).toMatchObject({
      variant: "destructive",
      inset: "true",
    });
  });

  it("closes after a selection unless the handler cancels it", async () => {
    const user = userEvent.setup();
    const onDuplicate = vi.fn();
    const onKeep = vi.fn();
    render(<NodeMenu onDuplicate={onDuplicate} onKeep={onKeep} />);
    await openAtPointer(user);
    await user.click(screen.getByRole("menuitem", { name: "Keep open" }));
    expect(onKeep).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("menu")).toBeTruthy();

    await user.click(screen.getByRole("menuitem", { name: "Duplicate" }));
    expect(onDuplicate).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  const dismissals: Array<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>]> = [
    ["Escape", (user) => user.keyboard("{Escape}")],
    ["a press outside", (user) => user.click(document.body)],
  ];
  it.each(dismissals)("closes on %s", async (_name, dismiss) => {
    const user = userEvent.setup({ pointerEventsCheck: 0 });
    render(<NodeMenu />);
    await openAtPointer(user);
    expect(screen.getByRole("menu")).toBeTruthy();
    await dismiss(user);
    expect(screen.queryByRole("menu")).toBeNull();
  });
});
