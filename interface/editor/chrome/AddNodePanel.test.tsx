import {
  act,
  createEvent,
  fireEvent,
  render,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ADD_NODE_PANEL_ID, AddNodePanel } from "./AddNodePanel";

const nextTurn = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

function renderPanel(isOpen = true) {
  const handlers = { onOpenChange: vi.fn(), onAddNode: vi.fn(), onImportFromFal: vi.fn() };
  const view = render(<AddNodePanel isOpen={isOpen} {...handlers} />);
  const reopen = (open: boolean) => view.rerender(<AddNodePanel isOpen={open} {...handlers} />);
  return { ...handlers, ...view, reopen };
}

const searchField = () => screen.getByPlaceholderText("Search nodes…") as HTMLInputElement;

// Group headings with the first line (the label) of each row under them.
function shownGroups() {
  return screen.queryAllByRole("region", { name: /^(Generate|Input|Toolbox)$/ }).map((group) => [
    group.getAttribute("aria-label"),
    within(group)
      .getAllByRole("button")
      .map((row) => row.querySelector(".font-medium")!.textContent),
  ]);
}

describe("AddNodePanel", () => {
  it("draws nothing while closed", () => {
    const { container } = renderPanel(false);
    expect(container.innerHTML).toBe("");
  });

  it.each<[string, [string, string[]][], boolean]>([
    [
      "",
      [
        ["Generate", ["Image", "Video", "Text", "Audio"]],
        ["Input", ["Media Upload"]],
        ["Toolbox", ["Import Model from Fal"]],
      ],
      true,
    ],
    [
      "v",
      [
        ["Generate", ["Video"]],
        ["Input", ["Media Upload"]],
      ],
      false,
    ],
    [
      "U",
      [
        ["Generate", ["Audio"]],
        ["Input", ["Media Upload"]],
      ],
      false,
    ],
    ["import", [["Toolbox", ["Import Model from Fal"]]], false],
  ])("search %j shows its groups", (typed, groups, rule) => {
    renderPanel();
    fireEvent.change(searchField(), { target: { value: typed } });
    expect(shownGroups()).toEqual(groups);
    expect(screen.queryByRole("separator") !== null).toBe(rule);
  });

  it("says so when nothing matches, quoting the text as typed", () => {
    renderPanel();
    fireEvent.change(searchField(), { target: { value: " Xyz " } });
    expect(shownGroups()).toEqual([]);
    expect(screen.getByText("No nodes match “ Xyz ”")).toBeTruthy();
  });

  it("adds the clicked kind, then closes", () => {
    const { onAddNode, onOpenChange, onImportFromFal } = renderPanel();
    fireEvent.click(screen.getByRole("button", { name: /^Media Upload/ }));
    expect(onAddNode).toHaveBeenCalledExactlyOnceWith("MediaUploadNode");
    expect(onOpenChange).toHaveBeenCalledExactlyOnceWith(false);
    expect(onAddNode.mock.invocationCallOrder[0]).toBeLessThan(
      onOpenChange.mock.invocationCallOrder[0]!,
    );
    expect(onImportFromFal).not.toHaveBeenCalled();
  });

  it("opens the Fal import from the toolbox, then closes", () => {
    const { onAddNode, onOpenChange, onImportFromFal } = renderPanel();
    fireEvent.click(screen.getByRole("button", { name: /^Import Model from Fal/ }));
    expect(onImportFromFal).toHaveBeenCalledOnce();
    expect(onOpenChange).toHaveBeenCalledExactlyOnceWith(false);
    expect(onAddNode).not.toHaveBeenCalled();
  });

  it("closes on Escape anywhere, and takes it; leaves one a layer above has taken", () => {
    const { onOpenChange } = renderPanel();
    const taken = createEvent.keyDown(document.body, { key: "Escape" });
    taken.preventDefault();
    fireEvent(document.body, taken);
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(fireEvent.keyDown(document.body, { key: "Escape" })).toBe(false);
    expect(onOpenChange).toHaveBeenCalledExactlyOnceWith(false);
  });

  it("closes on a press outside, counted from the turn after opening", async () => {
    const { onOpenChange } = renderPanel();
    fireEvent.pointerDown(document.body);
    expect(onOpenChange).not.toHaveBeenCalled();
    await nextTurn();
    fireEvent.pointerDown(searchField());
    expect(onOpenChange).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    expect(onOpenChange).toHaveBeenCalledExactlyOnceWith(false);
  });

  it("closes on a press that the element under it stops, but not on a press on its toggle", async () => {
    const { onOpenChange } = renderPanel();
    await nextTurn();
    // The toggle opens and closes the panel itself.
    const toggle = document.body.appendChild(document.createElement("button"));
    toggle.setAttribute("aria-controls", ADD_NODE_PANEL_ID);
    toggle.appendChild(document.createElement("svg"));
    fireEvent.pointerDown(toggle.firstChild!);
    expect(onOpenChange).not.toHaveBeenCalled();
    // The graph canvas keeps presses on a node (and, in pan mode, on its
    // background) from going further.
    const node = document.body.appendChild(document.createElement("div"));
    node.addEventListener("pointerdown", (event) => event.stopImmediatePropagation());
    fireEvent.pointerDown(node);
    expect(onOpenChange).toHaveBeenCalledExactlyOnceWith(false);
  });

  it("stops listening once closed", async () => {
    const { onOpenChange, reopen } = renderPanel();
    await nextTurn();
    reopen(false);
    fireEvent.keyDown(document.body, { key: "Escape" });
    fireEvent.pointerDown(document.body);
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it("clears the search on every opening and focuses it", async () => {
    const { reopen } = renderPanel();
    await waitFor(() => expect(document.activeElement).toBe(searchField()));
    fireEvent.change(searchField(), { target: { value: "video" } });
    reopen(false);
    reopen(true);
    expect(searchField().value).toBe("");
    expect(shownGroups()).toHaveLength(3);
    await waitFor(() => expect(document.activeElement).toBe(searchField()));
  });
});
