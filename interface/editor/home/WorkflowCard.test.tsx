import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it, vi } from "vitest";
import { WorkflowCard } from "./WorkflowCard";
import type { WorkflowSummary } from "../projects/workflowSummaries";

const workflow: WorkflowSummary = {
  id: "w1",
  name: "Plan",
  createdAt: 0,
  lastModified: Date.now(),
  nodeCount: 0,
};

function renderCard(variant: "grid" | "list" = "grid") {
  const handlers = {
    onOpen: vi.fn(),
    onRename: vi.fn(),
    onDuplicate: vi.fn(),
    onDelete: vi.fn(),
  };
  render(<WorkflowCard workflow={workflow} variant={variant} {...handlers} />);
  return { ...handlers, user: userEvent.setup() };
}

const describedBy = (element: Element) =>
  (element.getAttribute("aria-describedby") ?? "")
    .split(" ")
    .map((id) => document.getElementById(id)?.textContent)
    .join(", ");

it.each([
  ["grid", "Just now"],
  ["list", "0 nodes, Just now"],
] as const)(
  "%s: the workflow opens from a control of its own, beside the menu's, and from the card",
  async (variant, description) => {
    const { onOpen, user } = renderCard(variant);
    const card = screen.getByRole("article", { name: "Plan" });
    const open = within(card).getByRole("button", { name: "Plan" });
    const menu = within(card).getByRole("button", { name: "Workflow actions" });
    // No control inside another: each is read and reached on its own.
    for (const control of within(card).getAllByRole("button")) {
      expect(within(control).queryAllByRole("button")).toEqual([]);
    }
    expect(describedBy(open)).toBe(description);

    open.focus();
    await user.keyboard("{Enter}");
    await user.keyboard(" ");
    await user.click(within(card).getByText("Just now"));
    expect(onOpen.mock.calls).toEqual([["w1"], ["w1"], ["w1"]]);
    await user.click(menu);
    expect(onOpen).toHaveBeenCalledTimes(3);
  },
);

async function startRenaming() {
  fireEvent.doubleClick(screen.getByRole("button", { name: "Plan" }));
  const box = screen.getByRole<HTMLInputElement>("textbox", { name: "Workflow name" });
  await waitFor(() => expect(document.activeElement).toBe(box));
  return box;
}

it("does not open the workflow from inside the rename box, and commits once", async () => {
  const { onOpen, onRename, user } = renderCard();
  const box = await startRenaming();

  await user.click(box);
  await user.keyboard("{End} B{Enter}");

  expect(onOpen).not.toHaveBeenCalled();
  expect(onRename.mock.calls).toEqual([["w1", "Plan B"]]);
  expect(screen.queryByRole("textbox")).toBeNull();
});

it("a double-click while renaming puts the stored name back and selects it", async () => {
  renderCard();
  const box = await startRenaming();
  fireEvent.change(box, { target: { value: "Half typed" } });

  fireEvent.doubleClick(box);

  expect(box.value).toBe("Plan");
  await waitFor(() => expect([box.selectionStart, box.selectionEnd]).toEqual([0, 4]));
});

it("leaves an unchanged name alone", async () => {
  const { onRename, user } = renderCard();
  await startRenaming();
  await user.keyboard("{Enter}");
  expect(onRename).not.toHaveBeenCalled();
});
