import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, it, vi } from "vitest";
import type { ProjectRecord } from "../types";
import { WorkflowCard } from "./WorkflowCard";

const workflow: ProjectRecord = {
  id: "w1",
  name: "Plan",
  createdAt: 0,
  lastModified: Date.now(),
  nodes: [],
  edges: [],
  viewport: { x: 0, y: 0, zoom: 1 },
};

function renderCard() {
  const handlers = {
    onOpen: vi.fn(),
    onRename: vi.fn(),
    onDuplicate: vi.fn(),
    onDelete: vi.fn(),
  };
  render(<WorkflowCard workflow={workflow} {...handlers} />);
  return { ...handlers, user: userEvent.setup() };
}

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
