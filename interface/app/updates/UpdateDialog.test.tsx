import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { UpdateDialog, type UpdateDialogProps } from "./UpdateDialog";

function renderDialog(props: Partial<UpdateDialogProps> = {}) {
  const handlers = { onInstall: vi.fn(), onViewChangelog: vi.fn(), onOpenChange: vi.fn() };
  render(
    <UpdateDialog
      isOpen
      status="available"
      update={{ version: "0.2.0", body: "" }}
      progress={null}
      {...handlers}
      {...props}
    />,
  );
  return { dialog: screen.getByRole("dialog"), ...handlers };
}

describe("UpdateDialog", () => {
  it("names the version and offers the install", async () => {
    const { dialog, onInstall, onViewChangelog } = renderDialog();
    expect(screen.getByRole("dialog", { name: "Update available · v0.2.0" })).toBe(dialog);
    expect(
      within(dialog).getByText("A new version of Vellarion is ready to install."),
    ).toBeTruthy();
    expect(within(dialog).queryByRole("progressbar")).toBeNull();

    await userEvent.click(within(dialog).getByRole("button", { name: "View changelog" }));
    expect(onViewChangelog).toHaveBeenCalledTimes(1);
    await userEvent.click(within(dialog).getByRole("button", { name: "Update now" }));
    expect(onInstall).toHaveBeenCalledTimes(1);
  });

  it("shows the title alone for an update without a version", () => {
    renderDialog({ update: { body: "x" } });
    expect(screen.getByRole("dialog", { name: "Update available" })).toBeTruthy();
  });

  it.each([
    [
      "blank lines dropped, first three kept",
      "\nFirst\n\n  \nSecond\r\nThird\nFourth\nFifth\n",
      ["First", "Second", "Third"],
    ],
    ["lines kept as written", "- Faster start\n  indented", ["- Faster start", "  indented"]],
    ["empty notes", "", null],
    ["blank notes", "\n \n", null],
    ["no notes", undefined, null],
  ])("release notes: %s", (_, body, lines) => {
    const { dialog } = renderDialog({ update: { version: "1.0.0", body } });
    if (lines === null) {
      expect(within(dialog).queryByText("What's new")).toBeNull();
      expect(within(dialog).queryByRole("list")).toBeNull();
      return;
    }
    expect(within(dialog).getByText("What's new")).toBeTruthy();
    const items = within(within(dialog).getByRole("list")).getAllByRole("listitem");
    expect(items.map((item) => item.textContent)).toEqual(lines);
  });

  it.each([
    [{ downloaded: 400, total: 1000, percent: 40 }, "40%"],
    [{ downloaded: 400 }, "0%"],
    [null, "0%"],
  ])("while downloading shows the bar and disables the install (%o)", async (progress, width) => {
    const { dialog, onInstall } = renderDialog({ status: "downloading", progress });
    const bar = within(dialog).getByRole("progressbar");
    expect((bar.firstElementChild as HTMLElement).style.width).toBe(width);
    expect(within(dialog).getByText("Downloading update…")).toBeTruthy();
    const install = within(dialog).getByRole("button", { name: "Updating…" }) as HTMLButtonElement;
    expect(install.disabled).toBe(true);
    await userEvent.click(install).catch(() => {});
    expect(onInstall).not.toHaveBeenCalled();
  });

  it("asks to close on Escape and by its close button", async () => {
    const { onOpenChange } = renderDialog();
    await userEvent.keyboard("{Escape}");
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    onOpenChange.mockClear();
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
  });
});
