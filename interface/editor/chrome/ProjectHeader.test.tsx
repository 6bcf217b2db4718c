import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import {
  RouterProvider,
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
} from "@tanstack/react-router";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { ProjectHeader } from "./ProjectHeader";

const projects = [
  { id: "p-1", name: "Alpha" },
  { id: "p-2", name: "Beta" },
  { id: "p-3", name: "Gamma" },
];

async function renderHeader(projectName = "Alpha") {
  const handlers = { onProjectSelect: vi.fn(), onNewProject: vi.fn(), onRename: vi.fn() };
  let setProjectName: (name: string) => void = () => {};
  function Harness() {
    const [name, setName] = useState(projectName);
    setProjectName = setName;
    return (
      <ProjectHeader projectName={name} projects={projects} currentProjectId="p-1" {...handlers} />
    );
  }
  const rootRoute = createRootRoute();
  const canvasRoute = createRoute({
    getParentRoute: () => rootRoute,
    path: "/canvas",
    component: Harness,
  });
  const homeRoute = createRoute({
    getParentRoute: () => rootRoute,
    path: "/",
    component: () => <p>home</p>,
  });
  const router = createRouter({
    routeTree: rootRoute.addChildren([canvasRoute, homeRoute]),
    history: createMemoryHistory({ initialEntries: ["/canvas"] }),
  });
  render(<RouterProvider router={router} />);
  await screen.findByTitle("Click to rename");
  return { ...handlers, router, setProjectName: (name: string) => act(() => setProjectName(name)) };
}

async function startRename() {
  fireEvent.click(screen.getByTitle("Click to rename"));
  const box = screen.getByRole("textbox", { name: "Project name" }) as HTMLInputElement;
  await waitFor(() => expect(document.activeElement).toBe(box));
  return box;
}

type Commit = "Enter" | "blur" | "check mark";

function commitWith(box: HTMLInputElement, how: Commit) {
  if (how === "Enter") fireEvent.keyDown(box, { key: "Enter" });
  else if (how === "blur") fireEvent.blur(box);
  else fireEvent.click(screen.getByRole("button", { name: "Save name" }));
}

describe("ProjectHeader rename", () => {
  it("opens a box holding the whole name, selected", async () => {
    await renderHeader();
    const box = await startRename();
    expect(box.value).toBe("Alpha");
    expect([box.selectionStart, box.selectionEnd]).toEqual([0, 5]);
  });

  it.each<[string, Commit, string[]]>([
    ["Renamed", "Enter", ["Renamed"]],
    ["Renamed", "blur", ["Renamed"]],
    ["Renamed", "check mark", ["Renamed"]],
    ["  Padded  ", "Enter", ["Padded"]],
    ["Alpha", "Enter", []],
    [" Alpha ", "blur", []],
    ["   ", "Enter", []],
    ["", "check mark", []],
  ])("commits %j by %s", async (typed, how, calls) => {
    const { onRename } = await renderHeader();
    const box = await startRename();
    fireEvent.change(box, { target: { value: typed } });
    commitWith(box, how);
    expect(onRename.mock.calls.map(([name]) => name)).toEqual(calls);
    expect(screen.queryByRole("textbox", { name: "Project name" })).toBeNull();
    expect(screen.getByTitle("Click to rename").textContent).toBe("Alpha");
  });

  it("Enter commits once although the box then loses the focus", async () => {
    const { onRename } = await renderHeader();
    const box = await startRename();
    fireEvent.change(box, { target: { value: "Once" } });
    act(() => {
      fireEvent.keyDown(box, { key: "Enter" });
      fireEvent.blur(box);
    });
    expect(onRename).toHaveBeenCalledExactlyOnceWith("Once");
  });

  it("Escape discards the draft, even when a blur follows", async () => {
    const { onRename } = await renderHeader();
    let box = await startRename();
    fireEvent.change(box, { target: { value: "Discarded" } });
    // The box loses the focus while it is being removed.
    act(() => {
      fireEvent.keyDown(box, { key: "Escape" });
      fireEvent.blur(box);
    });
    expect(onRename).not.toHaveBeenCalled();
    expect(screen.getByTitle("Click to rename").textContent).toBe("Alpha");
    box = await startRename();
    expect(box.value).toBe("Alpha");
  });

  it("the draft follows a name changed from outside", async () => {
    const { setProjectName } = await renderHeader();
    const box = await startRename();
    setProjectName("From store");
    expect(box.value).toBe("From store");
  });
});

describe("ProjectHeader menu", () => {
  async function openMenu() {
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Project menu" }));
    return { user, menu: await screen.findByRole("menu") };
  }

  it("lists its parts top to bottom, the open project marked", async () => {
    await renderHeader();
    const { menu } = await openMenu();
    const parts = Array.from(menu.querySelectorAll("[data-slot]"))
      .map((part) => `${part.getAttribute("data-slot")}:${part.textContent}`)
      .filter((part) => !part.startsWith("dropdown-menu-radio-group"));
    expect(parts).toEqual([
      "dropdown-menu-label:Switch Project",
      "dropdown-menu-radio-item:Alpha",
      "dropdown-menu-radio-item:Beta",
      "dropdown-menu-radio-item:Gamma",
      "dropdown-menu-separator:",
      "dropdown-menu-item:New project",
      "dropdown-menu-separator:",
      "dropdown-menu-item:Go to Dashboard",
    ]);
    const checked = within(menu)
      .getAllByRole("menuitemradio")
      .filter((item) => item.getAttribute("aria-checked") === "true")
      .map((item) => item.textContent);
    expect(checked).toEqual(["Alpha"]);
  });

  it("reports the chosen project", async () => {
    const { onProjectSelect } = await renderHeader();
    const { user } = await openMenu();
    await user.click(screen.getByRole("menuitemradio", { name: "Beta" }));
    expect(onProjectSelect).toHaveBeenCalledExactlyOnceWith("p-2");
  });

  it("asks for a new project", async () => {
    const { onNewProject } = await renderHeader();
    const { user } = await openMenu();
    await user.click(screen.getByRole("menuitem", { name: "New project" }));
    expect(onNewProject).toHaveBeenCalledOnce();
  });

  it("Go to Dashboard leads home", async () => {
    const { router } = await renderHeader();
    const { user } = await openMenu();
    await user.click(screen.getByRole("menuitem", { name: "Go to Dashboard" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/"));
  });

  it("the house links home", async () => {
    await renderHeader();
    expect(screen.getByTitle("Home").getAttribute("href")).toBe("/");
  });
});
