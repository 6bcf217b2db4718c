import { useState } from "react";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Button } from "./button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "./dropdown-menu";

function ProjectMenu({
  onRename = () => {},
  onBrowse = () => {},
  onValueChange = () => {},
}: {
  onRename?: () => void;
  onBrowse?: () => void;
  onValueChange?: (value: string) => void;
}) {
  const [value, setValue] = useState("a");
  return (
    <DropdownMenu>
      <DropdownMenuTrigger>
        <Button variant="ghost" size="icon">
          Menu
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-56">
        <DropdownMenuLabel inset>Switch Project</DropdownMenuLabel>
        <DropdownMenuRadioGroup
          value={value}
          onValueChange={(next) => {
            onValueChange(next);
            setValue(next);
          }}
        >
          <DropdownMenuRadioItem value="a">Alpha</DropdownMenuRadioItem>
          <DropdownMenuRadioItem value="b">Beta</DropdownMenuRadioItem>
        </DropdownMenuRadioGroup>
        <DropdownMenuSeparator />
        <DropdownMenuItem onSelect={onRename}>Rename</DropdownMenuItem>
        <DropdownMenuItem
          onSelect={(event) => {
            event.preventDefault();
            onBrowse();
          }}
        >
          Browse Fal Models
        </DropdownMenuItem>
        <DropdownMenuItem variant="destructive" inset>
          Delete
        </DropdownMenuItem>
        <DropdownMenuItem disabled>Later</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

async function openMenu() {
  // The open menu makes the page behind it inert to the pointer; a press
  // there must still reach the menu's outside-press handling.
  const user = userEvent.setup({ pointerEventsCheck: 0 });
  render(<ProjectMenu />);
  await user.click(screen.getByRole("button", { name: "Menu" }));
  return user;
}

function item(name: string) {
  return screen.getByRole("menuitem", { name });
}

describe("DropdownMenu", () => {
  it("opens from its trigger with every part slotted", async () => {
    const user = userEvent.setup();
    render(<ProjectMenu />);
    const trigger = screen.getByRole("button", { name: "Menu" });
    // The trigger is the Button itself, not a wrapper around it.
    expect(trigger.dataset.slot).toBe("dropdown-menu-trigger");
    expect(trigger.className).toContain("size-9");
    expect(screen.queryByRole("menu")).toBeNull();

    await user.click(trigger);
    const menu = screen.getByRole("menu");
    expect(menu.dataset.slot).toBe("dropdown-menu-content");
    expect(menu.className).toContain("w-56");
    expect(menu.className).not.toMatch(/animate|fade|zoom|slide/);
    for (const slot of [
      "dropdown-menu-label",
      "dropdown-menu-radio-group",
      "dropdown-menu-radio-item",
      "dropdown-menu-separator",
      "dropdown-menu-item",
    ]) {
      expect(menu.querySelector(`[data-slot="${slot}"]`), slot).not.toBeNull();
    }
    expect(screen.getByText("Switch Project").dataset.inset).toBe("true");
    expect(item("Rename").dataset).toMatchObject({ variant: "default" });
    expect(item("Rename").dataset.inset).toBeUndefined();
    expect(item("Delete").dataset).toMatchObject({ variant: "destructive", inset: "true" });
  });

  it("opens from the keyboard and moves the highlight with the arrow keys", async () => {
    const user = userEvent.setup();
    render(<ProjectMenu />);
    screen.getByRole("button", { name: "Menu" }).focus();
    await user.keyboard("{Enter}");
    expect(screen.getByRole("menu")).toBeTruthy();
    await user.keyboard("{ArrowDown}");
    const first = document.activeElement as HTMLElement;
    await user.keyboard("{ArrowDown}");
    expect(document.activeElement).not.toBe(first);
    expect((document.activeElement as HTMLElement).dataset.highlighted).toBe("");
  });

  it("closes after a selection and reports it", async () => {
    const user = userEvent.setup();
    const onRename = vi.fn();
    render(<ProjectMenu onRename={onRename} />);
    await user.click(screen.getByRole("button", { name: "Menu" }));
    await user.click(item("Rename"));
    expect(onRename).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("stays open when the item's select handler cancels the event", async () => {
    const user = userEvent.setup();
    const onBrowse = vi.fn();
    render(<ProjectMenu onBrowse={onBrowse} />);
    await user.click(screen.getByRole("button", { name: "Menu" }));
    await user.click(item("Browse Fal Models"));
    expect(onBrowse).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("menu")).toBeTruthy();
  });

  const dismissals: Array<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>]> = [
    ["Escape", (user) => user.keyboard("{Escape}")],
    ["a press outside", (user) => user.click(document.body)],
  ];
  it.each(dismissals)("closes on %s", async (_name, dismiss) => {
    const user = await openMenu();
    expect(screen.getByRole("menu")).toBeTruthy();
    await dismiss(user);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("does not select a disabled item", async () => {
    const user = await openMenu();
    const later = item("Later");
    expect(later.dataset.disabled).toBe("");
    await user.click(later);
    expect(screen.getByRole("menu")).toBeTruthy();
  });

  it("shows the radio dot only on the group's value and reports changes", async () => {
    const user = userEvent.setup();
    const onValueChange = vi.fn();
    render(<ProjectMenu onValueChange={onValueChange} />);
    const trigger = screen.getByRole("button", { name: "Menu" });
    await user.click(trigger);
    const dotIn = (name: string) =>
      screen.getByRole("menuitemradio", { name }).querySelector("svg") !== null;
    expect([dotIn("Alpha"), dotIn("Beta")]).toEqual([true, false]);

    await user.click(screen.getByRole("menuitemradio", { name: "Beta" }));
    expect(onValueChange).toHaveBeenCalledWith("b");
    expect(screen.queryByRole("menu")).toBeNull();

    await user.click(trigger);
    expect([dotIn("Alpha"), dotIn("Beta")]).toEqual([false, true]);
    expect(screen.getByRole("menuitemradio", { name: "Beta" }).getAttribute("aria-checked")).toBe(
      "true",
    );
  });
});
