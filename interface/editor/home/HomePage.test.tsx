import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useSettingsStore, whenApiKeysLoaded } from "../../app/settingsStore";
import { namesWithoutTheirText } from "../../testing/namesWithoutTheirText";
import { renderPageAt } from "../../testing/renderPageAt";
import { HomePage } from "./HomePage";
import { useProjectStore } from "../projects/projectStore";
import { setUnreadProjectReader, useUnreadProjects } from "../projects/unreadProjects";
import { mergeNewestFirst } from "../projects/workflowSummaries";
import type { ProjectRecord, WorkflowNode } from "../types";

// The credential store behind the settings store, kept in memory.
const credentials = vi.hoisted(() => new Map<string, string>());
vi.mock("../../app/invoke", () => ({
  invoke: async (cmd: string, args: { name: string; value?: string }) => {
    if (cmd === "plugin:credentials|get") return credentials.get(args.name) ?? null;
    if (cmd === "plugin:credentials|set") credentials.set(args.name, args.value ?? "");
    else if (cmd === "plugin:credentials|delete") credentials.delete(args.name);
    else throw `Command ${cmd} not found`;
    return null;
  },
}));

beforeAll(async () => {
  await whenApiKeysLoaded();
});

const noReadErrors = { falApiKey: null, replicateApiKey: null };

beforeEach(async () => {
  localStorage.clear();
  useProjectStore.setState({ projects: [], activeProjectId: null });
  useSettingsStore.setState({ keyReadErrors: noReadErrors });
  await act(() => useSettingsStore.getState().setFalApiKey("fal-test-key"));
});

function renderHome() {
  const router = renderPageAt("/", HomePage);
  return { router, user: userEvent.setup() };
}

function node(id: string): WorkflowNode {
  return { id, type: "TextNode", position: { x: 0, y: 0 }, data: { kind: "TextNode", text: "" } };
}

/** Stores workflows in the given order, newest first, modified minutes apart. */
function seed(...workflows: { name: string; nodes?: number }[]): ProjectRecord[] {
  const now = Date.now();
  const projects = workflows.map(({ name, nodes = 0 }, i) => ({
    id: `id-${i}`,
    name,
    createdAt: now - 3_600_000,
    lastModified: now - i * 120_000,
    nodes: Array.from({ length: nodes }, (_, n) => node(`n${n}`)),
    edges: [],
    viewport: { x: 0, y: 0, zoom: 1 },
  }));
  useProjectStore.setState({ projects, activeProjectId: null });
  return projects;
}

function cards(): HTMLElement[] {
  return screen.getAllByRole("article");
}

function cardNames(): string[] {
  return cards()
    .map((el) => el.getAttribute("aria-labelledby") ?? "")
    .map((id) => document.getElementById(id)?.textContent ?? "");
}

function card(name: string): HTMLElement {
  return screen.getByRole("article", { name });
}

async function chooseFromMenu(
  user: ReturnType<typeof userEvent.setup>,
  name: string,
  item: string,
) {
  await user.click(within(card(name)).getByRole("button", { name: "Workflow actions" }));
  await user.click(await screen.findByRole("menuitem", { name: item }));
}

it("shows the empty state without search, view switch or count, and creates an untitled workflow", async () => {
  await act(() => useSettingsStore.getState().setFalApiKey(null));
  const { router, user } = renderHome();

  expect(await screen.findByRole("heading", { name: "No workflows yet" })).toBeTruthy();
  expect(
    screen.getByText("Create your first workflow to start building AI pipelines."),
  ).toBeTruthy();
  expect(screen.queryByPlaceholderText("Search…")).toBeNull();
  expect(screen.queryByRole("button", { name: "Grid view" })).toBeNull();
  expect(screen.queryByText(/workflows?$/)).toBeNull();
  // The key banner still shows above the empty state.
  expect(
    screen.getByText("Your key is stored in your system keyring and sent only to Fal."),
  ).toBeTruthy();

  await user.click(screen.getByRole("button", { name: "Create Workflow" }));
  const dialog = await screen.findByRole("dialog", { name: "New Workflow" });
  expect(within(dialog).getByText("Start with a blank canvas.")).toBeTruthy();
  await user.type(within(dialog).getByPlaceholderText("Workflow name…"), "   ");
  await user.click(within(dialog).getByRole("button", { name: "Create" }));

  const { projects, activeProjectId } = useProjectStore.getState();
  expect(projects.map((p) => p.name)).toEqual(["Untitled Workflow"]);
  expect(activeProjectId).toBe(projects[0]?.id);
  expect(await screen.findByText("canvas page")).toBeTruthy();
  expect(router.state.location.pathname).toBe("/canvas");
});

it("creates a named workflow with Enter, the name trimmed, and cancels without creating", async () => {
  seed({ name: "Existing" });
  const { user } = renderHome();

  await user.click(await screen.findByRole("button", { name: "New" }));
  let dialog = await screen.findByRole("dialog", { name: "New Workflow" });
  const field = within(dialog).getByPlaceholderText("Workflow name…");
  await waitFor(() => expect(document.activeElement).toBe(field));
  await user.type(field, "Leftover");
  await user.keyboard("{Escape}");
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

  await user.click(screen.getByRole("button", { name: "New" }));
  dialog = await screen.findByRole("dialog", { name: "New Workflow" });
  // Each opening starts with an empty field.
  expect(within(dialog).getByPlaceholderText<HTMLInputElement>("Workflow name…").value).toBe("");
  await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect(useProjectStore.getState().projects).toHaveLength(1);

  await user.click(screen.getByRole("button", { name: "New" }));
  dialog = await screen.findByRole("dialog", { name: "New Workflow" });
  await user.type(within(dialog).getByPlaceholderText("Workflow name…"), "  Portrait  {Enter}");

  expect(await screen.findByText("canvas page")).toBeTruthy();
  const { projects, activeProjectId } = useProjectStore.getState();
  expect(projects.map((p) => p.name)).toEqual(["Portrait", "Existing"]);
  expect(activeProjectId).toBe(projects[0]?.id);
});

it.each([
  ["no key", null, true],
  ["an empty key", "", true],
  ["a key", "fal-test-key", false],
])("with %s the key banner shows: %s", async (_label, key, shown) => {
  await act(() => useSettingsStore.getState().setFalApiKey(key));
  seed({ name: "Plan" });
  const { router, user } = renderHome();
  await screen.findByText("Plan");

  const addKey = screen.queryByRole("link", { name: "Add Key" });
  expect(addKey !== null).toBe(shown);
  if (addKey) {
    await user.click(addKey);
    await screen.findByText("settings page");
    expect(router.state.location.pathname).toBe("/settings");
  }
});

it("for a stored key the keyring would not give, the banner says why and tries again", async () => {
  credentials.set("falApiKey", "fal-kept");
  useSettingsStore.setState({
    falApiKey: null,
    keyReadErrors: { ...noReadErrors, falApiKey: "The keyring is locked" },
  });
  const { user } = renderHome();
  const banner = await screen.findByRole("region", { name: "Fal API key" });
  expect(within(banner).getByRole("alert").textContent).toBe(
    "Your fal.ai API key could not be read: The keyring is locked",
  );
  expect(within(banner).queryByRole("link", { name: "Add Key" })).toBeNull();

  // The keyring is unlocked at its next prompt.
  await user.click(within(banner).getByRole("button", { name: "Try Again" }));
  await waitFor(() => expect(screen.queryByRole("region", { name: "Fal API key" })).toBeNull());
  expect(useSettingsStore.getState().falApiKey).toBe("fal-kept");
});

it("lists the workflows newest first with their count, and filters them by name", async () => {
  seed({ name: "Portrait Study" }, { name: "Landscape" }, { name: "Portraits" });
  const { user } = renderHome();

  await screen.findByText("Portrait Study");
  expect(screen.getByText("3 workflows")).toBeTruthy();
  expect(cardNames()).toEqual(["Portrait Study", "Landscape", "Portraits"]);

  const search = screen.getByPlaceholderText("Search…");
  const cases: [string, string[]][] = [
    ["PORTRAIT", ["Portrait Study", "Portraits"]],
    ["portrait ", ["Portrait Study"]],
    ["   ", ["Portrait Study", "Landscape", "Portraits"]],
  ];
  for (const [text, names] of cases) {
    await user.clear(search);
    await user.type(search, text);
    expect(cardNames()).toEqual(names);
  }

  await user.clear(search);
  await user.type(search, "zz ");
  expect(screen.getByText("No workflows match “zz ”")).toBeTruthy();
  // The count is of all workflows, not of the matches.
  expect(screen.getByText("3 workflows")).toBeTruthy();
});

it("says workflow and node in the singular for exactly one", async () => {
  seed({ name: "Solo", nodes: 1 });
  renderHome();
  expect(await screen.findByText("1 workflow")).toBeTruthy();
  expect(within(card("Solo")).getByText("1 node")).toBeTruthy();
});

it("shows node counts by view: none for an empty workflow in the grid, 0 nodes in the list", async () => {
  seed({ name: "Empty" }, { name: "Busy", nodes: 3 });
  const { user } = renderHome();
  await screen.findByText("Empty");

  expect(screen.getByRole("button", { name: "Grid view" }).getAttribute("aria-pressed")).toBe(
    "true",
  );
  expect(within(card("Empty")).queryByText(/nodes?$/)).toBeNull();
  expect(within(card("Busy")).getByText("3 nodes")).toBeTruthy();
  expect(namesWithoutTheirText(document.body)).toEqual([]);

  await user.click(screen.getByRole("button", { name: "List view" }));
  expect(screen.getByRole("button", { name: "List view" }).getAttribute("aria-pressed")).toBe(
    "true",
  );
  expect(card("Empty").getAttribute("data-variant")).toBe("list");
  expect(within(card("Empty")).getByText("0 nodes")).toBeTruthy();
  expect(within(card("Busy")).getByText("3 nodes")).toBeTruthy();
  expect(within(card("Busy")).getByText("2m ago")).toBeTruthy();
  expect(namesWithoutTheirText(document.body)).toEqual([]);
});

it.each([["click"], ["Enter"]])("opens a workflow on %s", async (how) => {
  seed({ name: "First" }, { name: "Second" });
  const { router, user } = renderHome();
  await screen.findByText("Second");

  if (how === "click") {
    await user.click(card("Second"));
  } else {
    within(card("Second")).getByRole("button", { name: "Second" }).focus();
    await user.keyboard("{Enter}");
  }
  expect(await screen.findByText("canvas page")).toBeTruthy();
  expect(router.state.location.pathname).toBe("/canvas");
  expect(useProjectStore.getState().activeProjectId).toBe("id-1");
});

it("renames from the menu without opening the workflow, and moves it to the top", async () => {
  seed({ name: "First" }, { name: "Plan" });
  const { router, user } = renderHome();
  await screen.findByText("Plan");

  await chooseFromMenu(user, "Plan", "Rename");
  const box = screen.getByRole<HTMLInputElement>("textbox", { name: "Workflow name" });
  expect(box.value).toBe("Plan");
  await waitFor(() => expect(document.activeElement).toBe(box));
  expect([box.selectionStart, box.selectionEnd]).toEqual([0, 4]);

  await user.click(box);
  await user.keyboard("{Control>}a{/Control}  Master Plan {Enter}");

  expect(screen.queryByRole("textbox", { name: "Workflow name" })).toBeNull();
  expect(useProjectStore.getState().projects.map((p) => p.name)).toEqual(["Master Plan", "First"]);
  expect(cardNames()).toEqual(["Master Plan", "First"]);
  expect(router.state.location.pathname).toBe("/");
});

it("builds a card's menu at the first press of its button, open, from the keyboard too", async () => {
  seed({ name: "First" }, { name: "Plan" });
  const { user } = renderHome();
  await screen.findByText("Plan");
  // Found whatever the open menu hides from the accessibility tree.
  const button = () =>
    document.querySelector<HTMLElement>(
      "[data-workflow-id='id-1'] button[aria-label='Workflow actions']",
    )!;
  // No menu is built to draw the cards.
  expect(button().getAttribute("aria-haspopup")).toBeNull();
  expect(
    within(card("First"))
      .getByRole("button", { name: "Workflow actions" })
      .getAttribute("aria-haspopup"),
  ).toBeNull();

  button().focus();
  await user.keyboard("{Enter}");
  expect(await screen.findByRole("menuitem", { name: "Duplicate" })).toBeTruthy();
  expect(button().getAttribute("aria-haspopup")).toBe("menu");
  await user.keyboard("{Escape}");
  await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
  await waitFor(() => expect(document.activeElement).toBe(button()));

  // Built once: a press opens it as before.
  await user.click(button());
  await user.click(await screen.findByRole("menuitem", { name: "Duplicate" }));
  expect(cardNames()).toEqual(["Plan (Copy)", "First", "Plan"]);
  expect(
    within(card("First"))
      .getByRole("button", { name: "Workflow actions" })
      .getAttribute("aria-haspopup"),
  ).toBeNull();
});

it("an open card menu leaves the page's body and style sheets as they were", async () => {
  seed({ name: "First" }, { name: "Plan" });
  const { user } = renderHome();
  await screen.findByText("Plan");
  const sheets = document.querySelectorAll("style").length;
  const body = document.body.getAttributeNames();

  await user.click(within(card("Plan")).getByRole("button", { name: "Workflow actions" }));
  expect(await screen.findByRole("menuitem", { name: "Duplicate" })).toBeTruthy();
  // What the page shows stays reachable, and nothing restyles the page at the
  // menu's opening or closing.
  expect(document.body.style.pointerEvents).toBe("");
  expect(document.body.getAttributeNames()).toEqual(body);
  expect(document.querySelectorAll("style").length).toBe(sheets);
  expect(card("First").closest("[aria-hidden]")).toBeNull();

  await user.keyboard("{Escape}");
  await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
  expect(document.body.style.pointerEvents).toBe("");
  expect(document.querySelectorAll("style").length).toBe(sheets);
});

it("a press outside an open card menu closes it and opens nothing", async () => {
  seed({ name: "First" }, { name: "Plan" });
  const { router, user } = renderHome();
  await screen.findByText("Plan");
  await user.click(within(card("Plan")).getByRole("button", { name: "Workflow actions" }));
  await screen.findByRole("menuitem", { name: "Duplicate" });

  // Where the press lands, however the open menu leaves the page.
  const first = document.querySelector<HTMLElement>(
    "[data-workflow-id='id-0'] [data-workflow-open]",
  )!;
  await userEvent.setup({ pointerEventsCheck: 0 }).click(first);
  await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
  expect(router.state.location.pathname).toBe("/");
  expect(useProjectStore.getState().activeProjectId).toBeNull();

  // The next press is the user's own: it opens the workflow.
  await user.click(within(card("First")).getByRole("button", { name: "First" }));
  await waitFor(() => expect(router.state.location.pathname).toBe("/canvas"));
  expect(useProjectStore.getState().activeProjectId).toBe("id-0");
});

it.each([
  ["Escape", "Changed{Escape}", "Plan"],
  ["leaving the box", "Changed", "Changed"],
  ["a blank draft", "   {Enter}", "Plan"],
])("ends renaming on %s", async (how, keys, finalName) => {
  seed({ name: "Plan" });
  const { user } = renderHome();
  await screen.findByText("Plan");

  await chooseFromMenu(user, "Plan", "Rename");
  const box = screen.getByRole("textbox", { name: "Workflow name" });
  await waitFor(() => expect(document.activeElement).toBe(box));
  await user.keyboard(`{Backspace}${keys}`);
  if (how === "leaving the box") await user.click(screen.getByRole("heading", { level: 1 }));

  expect(screen.queryByRole("textbox", { name: "Workflow name" })).toBeNull();
  expect(useProjectStore.getState().projects[0]?.name).toBe(finalName);
  expect(card(finalName)).toBeTruthy();
});

it("duplicates from the menu, keeping the user on the home page with the copy first", async () => {
  seed({ name: "First" }, { name: "Plan", nodes: 2 });
  const { router, user } = renderHome();
  await screen.findByText("Plan");

  await chooseFromMenu(user, "Plan", "Duplicate");

  expect(cardNames()).toEqual(["Plan (Copy)", "First", "Plan"]);
  expect(within(card("Plan (Copy)")).getByText("2 nodes")).toBeTruthy();
  const { projects, activeProjectId } = useProjectStore.getState();
  expect(activeProjectId).toBe(projects[0]?.id);
  expect(screen.getByText("3 workflows")).toBeTruthy();
  expect(router.state.location.pathname).toBe("/");
});

it.each([
  ["New Workflow", "New"],
  ["Delete Workflow", "Delete"],
])(
  "the %s dialog keeps the wheel from the page, over its darker backdrop",
  async (title, opener) => {
    seed({ name: "Plan" });
    const { user } = renderHome();
    await screen.findByText("Plan");
    if (opener === "New") await user.click(screen.getByRole("button", { name: "New" }));
    else await chooseFromMenu(user, "Plan", "Delete");
    const dialog = await screen.findByRole("dialog", { name: title });
    const overlay = document.querySelector<HTMLElement>("[data-slot='dialog-overlay']")!;
    expect(overlay.className).toContain("bg-black/60");
    expect(overlay.className).not.toContain("bg-black/50");

    const windowWheel = vi.fn();
    window.addEventListener("wheel", windowWheel);
    fireEvent.wheel(dialog);
    fireEvent.wheel(overlay);
    window.removeEventListener("wheel", windowWheel);
    expect(windowWheel).not.toHaveBeenCalled();
  },
);

it("deletes only after confirmation", async () => {
  seed({ name: "Keep" }, { name: "Plan" });
  const { router, user } = renderHome();
  await screen.findByText("Plan");

  await chooseFromMenu(user, "Plan", "Delete");
  let dialog = await screen.findByRole("dialog", { name: "Delete Workflow" });
  expect(dialog.textContent).toContain(
    'Are you sure you want to delete "Plan"? This action cannot be undone.',
  );
  await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect(cardNames()).toEqual(["Keep", "Plan"]);

  await chooseFromMenu(user, "Plan", "Delete");
  await screen.findByRole("dialog", { name: "Delete Workflow" });
  await user.keyboard("{Escape}");
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect(cardNames()).toEqual(["Keep", "Plan"]);

  await chooseFromMenu(user, "Plan", "Delete");
  dialog = await screen.findByRole("dialog", { name: "Delete Workflow" });
  await user.click(within(dialog).getByRole("button", { name: "Delete" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

  expect(cardNames()).toEqual(["Keep"]);
  expect(useProjectStore.getState().projects.map((p) => p.name)).toEqual(["Keep"]);
  expect(router.state.location.pathname).toBe("/");
});

describe("with many workflows", () => {
  const many = (count: number) =>
    seed(...Array.from({ length: count }, (_, i) => ({ name: `Workflow ${i}` })));

  /** Scrolls the page to a share of the list's height. */
  function scrollThrough(share: number) {
    const area = screen.getByTestId("home-scroll");
    const list = card("Workflow 0").parentElement!.parentElement!;
    area.scrollTop = parseFloat(list.style.height) * share;
    fireEvent.scroll(area);
  }

  it("draws the cards in and near the view, and those a scroll brings in", async () => {
    many(400);
    renderHome();
    await screen.findByText("Workflow 0");
    expect(screen.getByText("400 workflows")).toBeTruthy();
    const drawn = cardNames();
    expect(drawn.length).toBeGreaterThanOrEqual(4);
    expect(drawn.length).toBeLessThan(40);
    expect(drawn.slice(0, 4)).toEqual(["Workflow 0", "Workflow 1", "Workflow 2", "Workflow 3"]);

    scrollThrough(0.5);
    await screen.findByText("Workflow 200");
    expect(screen.queryByText("Workflow 0")).toBeNull();
    expect(cardNames().length).toBeLessThan(40);
  });

  it("draws the cards a scroll brings in after the scroll, in a turn of their own", async () => {
    many(400);
    renderHome();
    await screen.findByText("Workflow 0");
    const area = screen.getByTestId("home-scroll");
    const list = card("Workflow 0").parentElement!.parentElement!;
    area.scrollTop = parseFloat(list.style.height) * 0.5;

    // As the engine hands the page a scroll: not inside React's own handling.
    area.dispatchEvent(new Event("scroll"));
    expect(screen.queryByText("Workflow 200")).toBeNull();
    expect(screen.getByText("Workflow 0")).toBeTruthy();

    await screen.findByText("Workflow 200");
    expect(screen.queryByText("Workflow 0")).toBeNull();
  });

  it("keeps a card being renamed while the list scrolls away from it", async () => {
    many(400);
    const { user } = renderHome();
    await screen.findByText("Workflow 1");
    await chooseFromMenu(user, "Workflow 1", "Rename");
    const box = screen.getByRole<HTMLInputElement>("textbox", { name: "Workflow name" });
    await waitFor(() => expect(document.activeElement).toBe(box));
    await user.keyboard("Far Away");

    scrollThrough(0.75);
    await screen.findByText("Workflow 300");
    // Its row stays, the rows after it go.
    expect(screen.getByText("Workflow 0")).toBeTruthy();
    expect(screen.queryByText("Workflow 2")).toBeNull();
    expect(screen.getByRole("textbox", { name: "Workflow name" })).toBe(box);
    await user.keyboard("{Enter}");
    expect(useProjectStore.getState().projects[0]?.name).toBe("Far Away");
  });

  it.each(["grid", "list"])(
    "in the %s view, keeps a card being renamed when another workflow moves it along",
    async (view) => {
      many(12);
      const { user } = renderHome();
      await screen.findByText("Workflow 3");
      if (view === "list") await user.click(screen.getByRole("button", { name: "List view" }));
      await chooseFromMenu(user, "Workflow 3", "Rename");
      const box = screen.getByRole<HTMLInputElement>("textbox", { name: "Workflow name" });
      await waitFor(() => expect(document.activeElement).toBe(box));
      await user.keyboard("{Control>}a{/Control}Half typed");

      // A change elsewhere (a run's end) moves another workflow to the front.
      act(() => useProjectStore.getState().renameProject("id-9", "Moved first"));
      expect(cardNames().slice(0, 5)).toEqual([
        "Moved first",
        "Workflow 0",
        "Workflow 1",
        "Workflow 2",
        "",
      ]);
      expect(screen.getByRole("textbox", { name: "Workflow name" })).toBe(box);
      expect(document.activeElement).toBe(box);
      expect(box.value).toBe("Half typed");
      await user.keyboard("{Enter}");
      expect(useProjectStore.getState().projects[0]?.name).toBe("Half typed");
    },
  );

  it.each([
    [900, 2],
    [1100, 3],
    [1300, 4],
    [1600, 5],
  ])("at a window %i px wide, a row of the grid holds %i cards", async (width, columns) => {
    vi.stubGlobal("matchMedia", (query: string) => {
      const min = Number(/min-width: ([\d.]+)rem/.exec(query)?.[1]) * 16;
      return {
        matches: width >= min,
        addEventListener: () => {},
        removeEventListener: () => {},
      };
    });
    try {
      many(6);
      renderHome();
      await screen.findByText("Workflow 0");
      // The cards placed at the first one's height.
      const top = card("Workflow 0").parentElement!.style.top;
      expect(cards().filter((c) => c.parentElement!.style.top === top)).toHaveLength(columns);
      expect(cards()).toHaveLength(6);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("with workflows listed at start whose records are still read", () => {
  const listed = (id: string, name: string, lastModified: number) => ({
    id,
    name,
    createdAt: lastModified,
    lastModified,
    nodeCount: 2,
  });
  let reader: ReturnType<typeof vi.fn<(id: string) => Promise<void>>>;

  beforeEach(() => {
    const [read] = seed({ name: "Read" });
    const now = read!.lastModified;
    useUnreadProjects.setState({
      summaries: [listed("u1", "Unread 1", now - 1000), listed("u2", "Unread 2", now - 2000)],
    });
    // The storage's reader: the record comes into the store and its summary goes.
    reader = vi.fn(async (id: string): Promise<void> => {
      await new Promise((resolve) => setTimeout(resolve, 10));
      const summary = useUnreadProjects.getState().summaries.find((s) => s.id === id)!;
      useUnreadProjects.setState({
        summaries: useUnreadProjects.getState().summaries.filter((s) => s.id !== id),
      });
      const record: ProjectRecord = {
        id,
        name: summary.name,
        createdAt: summary.createdAt,
        lastModified: summary.lastModified,
        nodes: [node("a"), node("b")],
        edges: [],
        viewport: { x: 0, y: 0, zoom: 1 },
      };
      useProjectStore.setState({
        projects: mergeNewestFirst(useProjectStore.getState().projects, [record]),
      });
    });
    setUnreadProjectReader(reader);
  });

  afterEach(() => {
    setUnreadProjectReader(null);
    useUnreadProjects.setState({ summaries: [] });
  });

  it("lists them with the others by time, and counts them", async () => {
    renderHome();
    await screen.findByText("Unread 2");
    expect(cardNames()).toEqual(["Read", "Unread 1", "Unread 2"]);
    expect(screen.getByText("3 workflows")).toBeTruthy();
    expect(within(card("Unread 1")).getByText("2 nodes")).toBeTruthy();
    expect(reader).not.toHaveBeenCalled();
  });

  it("renames and duplicates one once its record is read", async () => {
    const { user } = renderHome();
    await screen.findByText("Unread 2");
    await chooseFromMenu(user, "Unread 1", "Rename");
    const box = screen.getByRole<HTMLInputElement>("textbox", { name: "Workflow name" });
    await waitFor(() => expect(document.activeElement).toBe(box));
    await user.keyboard("{Control>}a{/Control}Renamed{Enter}");
    await waitFor(() => expect(useProjectStore.getState().projects[0]?.name).toBe("Renamed"));
    expect(reader).toHaveBeenCalledWith("u1");
    expect(useProjectStore.getState().projects[0]?.nodes).toHaveLength(2);

    await chooseFromMenu(user, "Unread 2", "Duplicate");
    await waitFor(() =>
      expect(useProjectStore.getState().projects[0]?.name).toBe("Unread 2 (Copy)"),
    );
    expect(useProjectStore.getState().projects[0]?.nodes).toHaveLength(2);
    expect(cardNames()).toEqual(["Unread 2 (Copy)", "Renamed", "Read", "Unread 2"]);
  });

  it("deletes one once its record is read", async () => {
    const { user } = renderHome();
    await screen.findByText("Unread 2");
    await chooseFromMenu(user, "Unread 2", "Delete");
    const dialog = await screen.findByRole("dialog", { name: "Delete Workflow" });
    expect(within(dialog).getByText(/Unread 2/)).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByText("Unread 2")).toBeNull());
    expect(reader).toHaveBeenCalledWith("u2");
    expect(useProjectStore.getState().projects.map((p) => p.id)).toEqual(["id-0"]);
    expect(cardNames()).toEqual(["Read", "Unread 1"]);
  });

  it("opens one once its record is read", async () => {
    const { router, user } = renderHome();
    await user.click(await screen.findByRole("button", { name: "Unread 2" }));
    expect(await screen.findByText("canvas page")).toBeTruthy();
    expect(router.state.location.pathname).toBe("/canvas");
    expect(useProjectStore.getState().activeProjectId).toBe("u2");
    expect(reader).toHaveBeenCalledWith("u2");
  });
});
