import { useState, type ReactNode } from "react";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "./dialog";

function ControlledDialog({
  children,
  onOpenChange,
  showCloseButton,
  onPointerDownOutside,
}: {
  children?: ReactNode;
  onOpenChange?: (open: boolean) => void;
  showCloseButton?: boolean;
  onPointerDownOutside?: (event: Event) => void;
}) {
  const [open, setOpen] = useState(true);
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        onOpenChange?.(next);
        setOpen(next);
      }}
    >
      <DialogContent
        showCloseButton={showCloseButton}
        onPointerDownOutside={onPointerDownOutside}
        className="sm:max-w-md"
      >
        {children}
      </DialogContent>
    </Dialog>
  );
}

function slotted(slot: string) {
  return document.querySelector(`[data-slot="${slot}"]`);
}

describe("Dialog", () => {
  it("renders every part with its slot, the caller's classes last", () => {
    render(
      <ControlledDialog>
        <DialogHeader>
          <DialogTitle>Rename</DialogTitle>
          <DialogDescription>Choose a name.</DialogDescription>
        </DialogHeader>
        <DialogFooter showCloseButton />
      </ControlledDialog>,
    );
    for (const slot of [
      "dialog-overlay",
      "dialog-content",
      "dialog-header",
      "dialog-title",
      "dialog-description",
      "dialog-footer",
      "dialog-close",
    ]) {
      expect(slotted(slot), slot).not.toBeNull();
    }
    const content = screen.getByRole("dialog", { name: "Rename" });
    expect(content.dataset.slot).toBe("dialog-content");
    expect(content.className).toContain("sm:max-w-md");
    expect(content.className).not.toContain("sm:max-w-lg");
  });

  it("is named by the caller's title, else by the hidden fallback", () => {
    const { unmount } = render(
      <ControlledDialog>
        <DialogTitle>Update available</DialogTitle>
      </ControlledDialog>,
    );
    expect(screen.getByRole("dialog").getAttribute("aria-labelledby")).toBe(
      screen.getByText("Update available").id,
    );
    expect(screen.queryByText("Dialog")).toBeNull();
    unmount();

    render(<ControlledDialog>Body</ControlledDialog>);
    const fallback = screen.getByText("Dialog");
    expect(fallback.className).toBe("sr-only");
    expect(screen.getByRole("dialog", { name: "Dialog" }).firstElementChild).toBe(fallback);
  });

  type Close = (user: ReturnType<typeof userEvent.setup>) => Promise<void>;
  const closings: Array<[string, boolean, Close]> = [
    [
      "the corner close button",
      true,
      (user) => user.click(screen.getByRole("button", { name: "Close" })),
    ],
    ["Escape", true, (user) => user.keyboard("{Escape}")],
    ["Escape without a close button", false, (user) => user.keyboard("{Escape}")],
    ["a press outside", true, (user) => user.click(slotted("dialog-overlay")!)],
    [
      "a press outside without a close button",
      false,
      (user) => user.click(slotted("dialog-overlay")!),
    ],
  ];
  it.each(closings)("closes on %s", async (_name, showCloseButton, close) => {
    const user = userEvent.setup();
    const onOpenChange = vi.fn();
    render(
      <ControlledDialog showCloseButton={showCloseButton} onOpenChange={onOpenChange}>
        <DialogTitle>Title</DialogTitle>
      </ControlledDialog>,
    );
    expect(screen.getByRole("dialog")).toBeTruthy();
    await close(user);
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(slotted("dialog-overlay")).toBeNull();
  });

  it("has no close part when showCloseButton is false", () => {
    render(<ControlledDialog showCloseButton={false}>Body</ControlledDialog>);
    expect(slotted("dialog-close")).toBeNull();
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
  });

  it("stays open when the caller cancels the outside press", async () => {
    const user = userEvent.setup();
    const onOpenChange = vi.fn();
    render(
      <ControlledDialog
        onOpenChange={onOpenChange}
        onPointerDownOutside={(event) => event.preventDefault()}
      >
        Body
      </ControlledDialog>,
    );
    await user.click(slotted("dialog-overlay")!);
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("closes from the footer's Close button", async () => {
    const user = userEvent.setup();
    render(
      <ControlledDialog showCloseButton={false}>
        <DialogFooter showCloseButton>
          <button type="button">Save</button>
        </DialogFooter>
      </ControlledDialog>,
    );
    const close = screen.getByRole("button", { name: "Close" });
    expect(close.dataset).toMatchObject({ slot: "button", variant: "outline" });
    await user.click(close);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("keeps wheel events from reaching what lies below", () => {
    const reactWheel = vi.fn();
    const windowWheel = vi.fn();
    window.addEventListener("wheel", windowWheel);
    render(
      <div onWheel={reactWheel}>
        <ControlledDialog>Body</ControlledDialog>
      </div>,
    );
    fireEvent.wheel(screen.getByRole("dialog"));
    fireEvent.wheel(slotted("dialog-overlay")!);
    window.removeEventListener("wheel", windowWheel);
    expect(reactWheel).not.toHaveBeenCalled();
    expect(windowWheel).not.toHaveBeenCalled();
  });

  it("opens and closes without animation classes", () => {
    render(<ControlledDialog>Body</ControlledDialog>);
    for (const slot of ["dialog-overlay", "dialog-content"]) {
      expect(slotted(slot)!.className).not.toMatch(/animate|fade|zoom|slide|duration/);
    }
  });
});
