import {
  act,
  createEvent,
  fireEvent,
  render,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { deferred, fakeBridge } from "../testing/fakeBridge";
// After the bridge: the mocked modules below reach it as they load.
import { toWebviewSrc } from "../media";
import { GalleryPanel } from "./GalleryPanel";
import { ImageLightbox } from "./ImageLightbox";
import {
  DELETE_GENERATION,
  emitGenerationComplete,
  LIST_GENERATIONS,
  SEARCH_GENERATIONS,
  type GenerationRow,
} from "./generationsTable";

vi.mock("../app/invoke", () => ({ invoke: fakeBridge.invoke }));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
// Each image card asks for its URL when it is drawn: a count of its drawings.
vi.mock("../media", async (importOriginal) => {
  const media = await importOriginal<typeof import("../media")>();
  return { ...media, toWebviewSrc: vi.fn(media.toWebviewSrc) };
});

type Row = GenerationRow;

const outputs = "/home/u/Documents/Vellarion/Outputs/2026-05-20";
const BASE = 1_779_000_000_000;

function row(n: number, fields: Partial<Row> = {}): Row {
  return {
    id: `g${n}`,
    file_path: `${outputs}/out-${n}.png`,
    prompt: `prompt ${n}`,
    model_id: "fal-ai/flux/dev",
    workflow_json: "{}",
    media_type: "image",
    created_at: BASE + n * 1000,
    ...fields,
  };
}

/**
 * The history table behind the SQL bridge: the gallery's three statements
 * over a list of rows, as SQLite runs them (newest first, LIMIT and OFFSET,
 * LIKE without regard to ASCII case with "\" as its escape).
 */
function serveHistory(rows: Row[]) {
  const table = {
    rows: [...rows],
    failSelect: null as string | null,
    failDelete: null as string | null,
  };
  fakeBridge.on("plugin:sql|load", ({ db }) => db);
  fakeBridge.on("plugin:sql|execute", ({ query, values }) => {
    if (query === DELETE_GENERATION) {
      if (table.failDelete) throw table.failDelete;
      const [id] = values as [string];
      table.rows = table.rows.filter((entry) => entry.id !== id);
    }
    return [1, 0];
  });
  fakeBridge.on("plugin:sql|select", ({ query, values }) => {
    if (table.failSelect) throw table.failSelect;
    const newest = [...table.rows].sort((a, b) => b.created_at - a.created_at);
    if (query === LIST_GENERATIONS) {
      const [limit, offset] = values as [number, number];
      return newest.slice(offset, offset + limit);
    }
    if (query === SEARCH_GENERATIONS) {
      const [pattern, limit, offset] = values as [string, number, number];
      const text = pattern.replace(/\\(.)/g, "$1").toLowerCase();
      const found = newest.filter(
        (entry) =>
          entry.prompt.toLowerCase().includes(text) || entry.model_id.toLowerCase().includes(text),
      );
      return found.slice(offset, offset + limit);
    }
    throw `unexpected query ${String(query)}`;
  });
  return table;
}

const selects = () =>
  fakeBridge
    .callsOf("plugin:sql|select")
    .map(({ args }) => [args.query === LIST_GENERATIONS ? "list" : "search", args.values]);
const cardIds = () =>
  screen.queryAllByTestId("gallery-card").map((card) => card.getAttribute("data-record-id"));
const count = () => screen.queryByTestId("gallery-count")?.textContent ?? null;
const search = () => screen.getByPlaceholderText("Search by prompt or model…") as HTMLInputElement;

// An image node's full-screen view, beside the panel.
function ViewerOnTheCanvas() {
  const [shown, setShown] = useState(false);
  return shown ? (
    <ImageLightbox src="asset://localhost/a.png" onClose={() => setShown(false)} />
  ) : (
    <button onClick={() => setShown(true)}>View</button>
  );
}

// jsdom has no full-screen mode: the page's record of it, as the web view keeps it.
function showFullScreen(element: Element | null) {
  Object.defineProperty(document, "fullscreenElement", { configurable: true, value: element });
}

function renderPanel(open = true) {
  const onClose = vi.fn();
  const view = render(<GalleryPanel open={open} onClose={onClose} />);
  const setOpen = (next: boolean) => view.rerender(<GalleryPanel open={next} onClose={onClose} />);
  return { onClose, setOpen };
}

beforeAll(() => {
  HTMLMediaElement.prototype.load = () => {};
});

let log: ReturnType<typeof vi.spyOn>;
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  // The grid's scroll area is 480 px high (jsdom lays nothing out).
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (
    this: HTMLElement,
  ) {
    return this.dataset.testid === "gallery-scroll" ? 480 : 0;
  });
  fakeBridge.reset();
  toast.error.mockClear();
  log = vi.spyOn(console, "log").mockImplementation(() => {});
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("fetching", () => {
  test("opening fetches the newest 60, newest first; of 61 records the header counts 60", async () => {
    serveHistory(Array.from({ length: 61 }, (_, i) => row(i + 1)));
    renderPanel();
    await waitFor(() => expect(count()).toBe("60"));
    expect(selects()).toEqual([["list", [60, 0]]]);
    // The first rows drawn hold the newest records, in order.
    expect(cardIds().slice(0, 4)).toEqual(["g61", "g60", "g59", "g58"]);
    expect(log).toHaveBeenCalledWith("[gallery] Fetched 60 records", [
      expect.objectContaining({ id: "g61", filePath: `${outputs}/out-61.png` }),
      expect.objectContaining({ id: "g60" }),
      expect.objectContaining({ id: "g59" }),
    ]);
  });

  test("while closed nothing is fetched; while open a finished run reloads with the search text", async () => {
    const table = serveHistory([row(1), row(2, { prompt: "a Cat" })]);
    const { setOpen } = renderPanel(false);
    emitGenerationComplete();
    await act(async () => {});
    expect(selects()).toEqual([]);

    setOpen(true);
    await waitFor(() => expect(cardIds()).toEqual(["g2", "g1"]));
    fireEvent.change(search(), { target: { value: "cat" } });
    await waitFor(() => expect(cardIds()).toEqual(["g2"]));

    table.rows.push(row(3, { prompt: "another cat" }));
    act(() => emitGenerationComplete());
    await waitFor(() => expect(cardIds()).toEqual(["g3", "g2"]));

    setOpen(false);
    table.rows.push(row(4, { prompt: "cat four" }));
    emitGenerationComplete();
    await act(async () => {});
    expect(selects()).toEqual([
      ["list", [60, 0]],
      ["search", ["cat", 60, 0]],
      ["search", ["cat", 60, 0]],
    ]);
    // The next opening fetches, with the search text kept.
    setOpen(true);
    await waitFor(() => expect(cardIds()).toEqual(["g4", "g3", "g2"]));
    expect(search().value).toBe("cat");
  });

  test("each change of the search text fetches with it as typed; an empty box lists again", async () => {
    serveHistory([
      row(1, { prompt: "a dog", model_id: "fal-ai/CAT-model" }),
      row(2, { prompt: "A CAT on a mat" }),
      row(3, { prompt: "a bird" }),
      row(4, { prompt: "100% cat" }),
    ]);
    renderPanel();
    await waitFor(() => expect(cardIds()).toHaveLength(4));
    fireEvent.change(search(), { target: { value: " cat" } });
    await waitFor(() => expect(cardIds()).toEqual(["g4", "g2"]));
    fireEvent.change(search(), { target: { value: "cat" } });
    await waitFor(() => expect(cardIds()).toEqual(["g4", "g2", "g1"]));
    fireEvent.change(search(), { target: { value: "0%" } });
    await waitFor(() => expect(cardIds()).toEqual(["g4"]));
    fireEvent.change(search(), { target: { value: "" } });
    await waitFor(() => expect(cardIds()).toEqual(["g4", "g3", "g2", "g1"]));
    expect(selects().slice(1)).toEqual([
      ["search", [" cat", 60, 0]],
      ["search", ["cat", 60, 0]],
      ["search", ["0\\%", 60, 0]],
      ["list", [60, 0]],
    ]);
  });

  test("typing redraws the panel, not the cards, until the new list arrives", async () => {
    serveHistory([row(1, { prompt: "a cat" }), row(2)]);
    renderPanel();
    await waitFor(() => expect(cardIds()).toEqual(["g2", "g1"]));
    const held = deferred<Row[]>();
    const served = fakeBridge.invoke.getMockImplementation()!;
    fakeBridge.invoke.mockImplementation(async (cmd, args) =>
      cmd === "plugin:sql|select" ? held.promise : served(cmd, args),
    );
    try {
      vi.mocked(toWebviewSrc).mockClear();
      fireEvent.change(search(), { target: { value: "c" } });
      fireEvent.change(search(), { target: { value: "ca" } });
      await act(async () => {});
      expect(search().value).toBe("ca");
      expect(toWebviewSrc).not.toHaveBeenCalled();

      await act(async () => held.resolve([row(1, { prompt: "a cat" })]));
      expect(cardIds()).toEqual(["g1"]);
      expect(toWebviewSrc).toHaveBeenCalled();
    } finally {
      fakeBridge.invoke.mockImplementation(served);
    }
  });

  test("a failed fetch is only logged, and the list stays", async () => {
    const table = serveHistory([row(1)]);
    renderPanel();
    await waitFor(() => expect(cardIds()).toEqual(["g1"]));
    table.failSelect = "database is locked";
    fireEvent.change(search(), { target: { value: "x" } });
    await waitFor(() =>
      expect(warn).toHaveBeenCalledWith(
        "[gallery] Failed to fetch generations:",
        "database is locked",
      ),
    );
    expect(cardIds()).toEqual(["g1"]);
  });

  test("200 ms after opening, the search box has the focus", async () => {
    vi.useFakeTimers();
    serveHistory([]);
    const { setOpen } = renderPanel(false);
    setOpen(true);
    await act(() => vi.advanceTimersByTimeAsync(199));
    expect(document.activeElement).not.toBe(search());
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(document.activeElement).toBe(search());
  });
});

describe("views and keys", () => {
  test("Escape leaves the details for the grid, then closes; reopening shows the grid and the search text", async () => {
    serveHistory([row(1, { prompt: "a red fox\nat dusk", model_id: "fal-ai/flux/dev" })]);
    const { onClose, setOpen } = renderPanel();
    fireEvent.change(search(), { target: { value: "fox" } });
    fireEvent.click(await screen.findByTestId("gallery-card"));
    expect(screen.getByText("Details")).toBeTruthy();
    expect(screen.getByText("Prompt")).toBeTruthy();
    expect(screen.getByText("fal-ai/flux/dev")).toBeTruthy();
    expect(screen.queryByPlaceholderText("Search by prompt or model…")).toBeNull();

    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.getByText("Gallery")).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByTestId("gallery-card"));
    setOpen(false);
    // A closed panel listens for no key.
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    setOpen(true);
    expect(screen.getByText("Gallery")).toBeTruthy();
    expect(search().value).toBe("fox");
  });

  test("an Escape that a layer above takes leaves the panel's ladder alone", async () => {
    serveHistory([row(1)]);
    const onClose = vi.fn();
    render(
      <>
        <GalleryPanel open onClose={onClose} />
        <ViewerOnTheCanvas />
      </>,
    );
    fireEvent.click(await screen.findByTestId("gallery-card"));
    // The image viewer opened over the details from a node on the canvas.
    fireEvent.click(screen.getByText("View"));
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    // A player shown full screen by its own button.
    showFullScreen(document.createElement("video"));
    fireEvent.keyDown(document.body, { key: "Escape" });
    showFullScreen(null);
    expect(screen.getByText("Details")).toBeTruthy();
    // An Escape some other layer has marked as taken.
    const taken = createEvent.keyDown(document.body, { key: "Escape" });
    taken.preventDefault();
    fireEvent(document.body, taken);
    expect(screen.getByText("Details")).toBeTruthy();

    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.getByText("Gallery")).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
  });

  test("the back button returns to the grid; the cross calls onClose", async () => {
    serveHistory([row(1)]);
    const { onClose } = renderPanel();
    fireEvent.click(await screen.findByTestId("gallery-card"));
    fireEvent.click(screen.getByTitle("Back"));
    expect(screen.getByText("Gallery")).toBeTruthy();
    fireEvent.click(screen.getByTitle("Close"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test("closed, the panel slides out to the left, transparent and out of reach", () => {
    serveHistory([]);
    const { setOpen } = renderPanel(false);
    const panel = screen.getByLabelText("Gallery", { selector: "aside" });
    expect(panel.className).toMatch(/-translate-x-\[23\.75rem\]/);
    expect(panel.className).toMatch(/opacity-0/);
    expect(panel.className).toMatch(/pointer-events-none/);
    expect(panel.hasAttribute("inert")).toBe(true);
    setOpen(true);
    expect(panel.className).toMatch(/translate-x-0 opacity-100/);
    expect(panel.hasAttribute("inert")).toBe(false);
  });

  test("with no records: the empty state and no count", async () => {
    serveHistory([]);
    renderPanel();
    await waitFor(() => expect(selects()).toHaveLength(1));
    expect(screen.getByText("No generations yet")).toBeTruthy();
    expect(
      screen.getByText("Generated images, videos, and audio will appear here automatically."),
    ).toBeTruthy();
    expect(count()).toBeNull();
  });
});

describe("a card's menu", () => {
  async function openMenu(id: string) {
    await waitFor(() => expect(cardIds()).toContain(id));
    const card = screen
      .getAllByTestId("gallery-card")
      .find((element) => element.getAttribute("data-record-id") === id)!;
    // The page's own menu is suppressed.
    expect(fireEvent.contextMenu(card, { clientX: 140, clientY: 220 })).toBe(false);
    const menu = screen.getByRole("menu");
    expect(menu.style.left).toBe("140px");
    expect(menu.style.top).toBe("220px");
    return menu;
  }

  test("Delete removes the history row only, and the menu closes", async () => {
    const table = serveHistory([row(1), row(2)]);
    renderPanel();
    const menu = await openMenu("g1");
    fireEvent.click(within(menu).getByText("Delete"));
    await waitFor(() => expect(cardIds()).toEqual(["g2"]));
    expect(fakeBridge.callsOf("plugin:sql|execute").at(-1)!.args).toMatchObject({
      query: DELETE_GENERATION,
      values: ["g1"],
    });
    expect(table.rows.map((entry) => entry.id)).toEqual(["g2"]);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(count()).toBe("1");
  });

  test("a failed delete is logged and changes nothing", async () => {
    const table = serveHistory([row(1)]);
    renderPanel();
    const menu = await openMenu("g1");
    table.failDelete = "attempt to write a readonly database";
    fireEvent.click(within(menu).getByText("Delete"));
    await waitFor(() =>
      expect(warn).toHaveBeenCalledWith(
        "[gallery] Failed to delete generation:",
        "attempt to write a readonly database",
      ),
    );
    expect(cardIds()).toEqual(["g1"]);
  });

  test("Copy Path writes the file's path to the page's clipboard", async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    serveHistory([row(1)]);
    renderPanel();
    fireEvent.click(within(await openMenu("g1")).getByText("Copy Path"));
    expect(writeText).toHaveBeenCalledWith(`${outputs}/out-1.png`);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  test("the layer beside the menu closes it without doing anything", async () => {
    serveHistory([row(1)]);
    renderPanel();
    await openMenu("g1");
    fireEvent.click(screen.getByTestId("gallery-menu-layer"));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(fakeBridge.callsOf("plugin:sql|execute").map(({ args }) => args.query)).not.toContain(
      DELETE_GENERATION,
    );
  });

  test("Escape closes the menu first; the panel's ladder goes on from there", async () => {
    serveHistory([row(1)]);
    const { onClose } = renderPanel();
    await openMenu("g1");
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.queryByTestId("gallery-menu-layer")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test("closing the panel closes its menu, which does not come back with it", async () => {
    serveHistory([row(1)]);
    const { setOpen } = renderPanel();
    await openMenu("g1");
    setOpen(false);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.queryByTestId("gallery-menu-layer")).toBeNull();
    setOpen(true);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  test("Show in Folder and the details' path show the file in the file manager", async () => {
    serveHistory([row(1)]);
    fakeBridge.on("plugin:opener|reveal_item_in_dir", () => null);
    renderPanel();
    fireEvent.click(within(await openMenu("g1")).getByText("Show in Folder"));
    fireEvent.click(screen.getByTestId("gallery-card"));
    fireEvent.click(screen.getByText(`${outputs}/out-1.png`));
    await waitFor(() =>
      expect(fakeBridge.callsOf("plugin:opener|reveal_item_in_dir")).toHaveLength(2),
    );
    expect(fakeBridge.callsOf("plugin:opener|reveal_item_in_dir").map(({ args }) => args)).toEqual([
      { path: `${outputs}/out-1.png` },
      { path: `${outputs}/out-1.png` },
    ]);
    expect(toast.error).not.toHaveBeenCalled();
  });

  test("a reveal that fails says why in an error toast", async () => {
    serveHistory([row(1)]);
    fakeBridge.on("plugin:opener|reveal_item_in_dir", ({ path }) => {
      throw `File not found: ${String(path)}`;
    });
    renderPanel();
    fireEvent.click(within(await openMenu("g1")).getByText("Show in Folder"));
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith("Reveal Failed", {
        description: `File not found: ${outputs}/out-1.png`,
        duration: 3000,
      }),
    );
  });
});

describe("cards", () => {
  test("each media type has its face; all but images carry a badge", async () => {
    serveHistory([
      row(5, { media_type: "image", prompt: "gone" }),
      row(4, { media_type: "image", prompt: "" }),
      row(3, { media_type: "video", file_path: `${outputs}/clip.mp4` }),
      row(2, { media_type: "audio", file_path: `${outputs}/voice.mp3` }),
      row(1, { media_type: "text", file_path: `${outputs}/notes.txt` }),
    ]);
    fakeBridge.on("get_media_server_port", () => 4711);
    renderPanel();
    await waitFor(() => expect(cardIds()).toEqual(["g5", "g4", "g3", "g2", "g1"]));
    const [missing, image, video, audio, text] = screen.getAllByTestId("gallery-card");

    // A file gone from disk ends the stand-in and shows as a broken image.
    const broken = within(missing!).getByAltText("gone");
    expect(missing!.querySelector(".animate-pulse")).not.toBeNull();
    fireEvent.error(broken);
    expect(broken.className).toMatch(/opacity-100/);
    expect(missing!.querySelector(".animate-pulse")).toBeNull();

    const img = within(image!).getByAltText("Generated image") as HTMLImageElement;
    expect(img.getAttribute("src")).toBe(
      `asset://localhost/${encodeURIComponent(`${outputs}/out-4.png`)}`,
    );
    expect(img.getAttribute("loading")).toBe("lazy");
    expect(img.className).toMatch(/opacity-0/);
    fireEvent.load(img);
    expect(img.className).toMatch(/opacity-100/);
    expect(within(image!).queryByText("image")).toBeNull();

    // Video plays from the media server: the web view's player cannot read the asset scheme.
    const player = video!.querySelector("video")!;
    await waitFor(() =>
      expect(player.getAttribute("src")).toBe(
        `http://127.0.0.1:4711/${encodeURIComponent(`${outputs}/clip.mp4`)}`,
      ),
    );
    expect([player.muted, player.getAttribute("preload")]).toEqual([true, "metadata"]);
    expect(within(video!).getByText("video")).toBeTruthy();

    expect(within(audio!).getByText("Audio")).toBeTruthy();
    expect(within(audio!).getByText("audio")).toBeTruthy();
    expect(within(text!).getByText("Text")).toBeTruthy();
    fireEvent.pointerEnter(text!);
    expect(within(text!).getByText("prompt 1")).toBeTruthy();
  });

  test.each([
    ["image", "asset://localhost/", "out-1.png", "img"],
    ["video", "http://127.0.0.1:4711/", "clip.mp4", "video[controls]"],
    ["audio", "http://127.0.0.1:4711/", "voice.mp3", "audio[controls]"],
  ])("the details show a saved %s from %s", async (mediaType, base, file, element) => {
    serveHistory([row(1, { media_type: mediaType, file_path: `${outputs}/${file}` })]);
    fakeBridge.on("get_media_server_port", () => 4711);
    renderPanel();
    fireEvent.click(await screen.findByTestId("gallery-card"));
    const preview = await waitFor(() => {
      const found = document.querySelector(`aside ${element}[src]`);
      expect(found).not.toBeNull();
      return found!;
    });
    expect(preview.getAttribute("src")).toBe(base + encodeURIComponent(`${outputs}/${file}`));
  });

  test("a card adds its prompt and age when the pointer first enters it, and keeps them", async () => {
    vi.useFakeTimers({ now: BASE + 2 * 60_000, toFake: ["Date"] });
    serveHistory([row(1, { prompt: "a red fox" }), row(2, { prompt: "" })]);
    renderPanel();
    await waitFor(() => expect(cardIds()).toEqual(["g2", "g1"]));
    const [untitled, fox] = screen.getAllByTestId("gallery-card");
    const strip = (card: HTMLElement) =>
      card.querySelector(".lucide-clock")?.parentElement?.parentElement;
    expect(strip(fox!)).toBeUndefined();
    expect(within(fox!).queryByText("a red fox")).toBeNull();

    fireEvent.pointerEnter(fox!);
    expect(within(fox!).getByText("a red fox")).toBeTruthy();
    expect(within(fox!).getByText("1m ago")).toBeTruthy();
    // Leaving hides them (by style) but keeps them, so that the next hover fades them in again.
    fireEvent.pointerLeave(fox!);
    expect(strip(fox!)?.textContent).toBe("a red fox1m ago");
    // The other card has none until the pointer enters it; without a prompt it shows the age only.
    expect(strip(untitled!)).toBeUndefined();
    fireEvent.pointerEnter(untitled!);
    expect(strip(untitled!)?.textContent).toBe("1m ago");
  });

  test("a card drawn again for an image already loaded shows it at once, without stand-in or fade", async () => {
    serveHistory([
      row(31, { prompt: "a cat" }),
      row(32, { prompt: "a bird" }),
      row(33, { prompt: "a dog" }),
    ]);
    renderPanel();
    await waitFor(() => expect(cardIds()).toEqual(["g33", "g32", "g31"]));
    const image = (alt: string) => screen.getByAltText(alt) as HTMLImageElement;
    fireEvent.load(image("a cat"));

    // The search takes the cat's and the bird's cards away; clearing it draws them anew.
    fireEvent.change(search(), { target: { value: "dog" } });
    await waitFor(() => expect(cardIds()).toEqual(["g33"]));
    fireEvent.change(search(), { target: { value: "" } });
    await waitFor(() => expect(cardIds()).toEqual(["g33", "g32", "g31"]));
    const [, bird, cat] = screen.getAllByTestId("gallery-card");
    // The cat's image had loaded: no pulsing stand-in, no fade to run.
    expect(image("a cat").className).toMatch(/opacity-100/);
    expect(cat!.querySelector(".animate-pulse")).toBeNull();
    // The bird's had not: its card waits for the file again.
    expect(image("a bird").className).toMatch(/opacity-0/);
    expect(bird!.querySelector(".animate-pulse")).not.toBeNull();
  });

  test("an image that arrives while the panel slides in shows at once; one that arrives after fades in", async () => {
    vi.useFakeTimers();
    serveHistory([row(41, { prompt: "early" }), row(42, { prompt: "late" })]);
    const { setOpen } = renderPanel(false);
    setOpen(true);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const panel = screen.getByRole("complementary", { hidden: true });
    expect(panel.hasAttribute("data-opening")).toBe(true);
    const image = (alt: string) => screen.getByAltText(alt) as HTMLImageElement;
    expect(cardIds()).toEqual(["g42", "g41"]);
    // Both wait behind their stand-ins (which keep still while the panel slides in).
    for (const alt of ["early", "late"]) expect(image(alt).className).toMatch(/opacity-0/);

    await act(() => vi.advanceTimersByTimeAsync(150));
    fireEvent.load(image("early"));
    expect(image("early").className).toMatch(/opacity-100/);
    expect(image("early").className).not.toMatch(/transition/);

    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(panel.hasAttribute("data-opening")).toBe(false);
    fireEvent.load(image("late"));
    expect(image("late").className).toMatch(/opacity-100/);
    expect(image("late").className).toMatch(/transition-opacity duration-300/);
  });

  test("the history is opened a moment after the panel is first drawn, before any opening", async () => {
    vi.useFakeTimers();
    serveHistory([row(1)]);
    // A page of its own, whose history has not been opened yet.
    vi.resetModules();
    const { GalleryPanel: FreshPanel } = await import("./GalleryPanel");
    render(<FreshPanel open={false} onClose={() => {}} />);
    await act(() => vi.advanceTimersByTimeAsync(999));
    expect(fakeBridge.callsOf("plugin:sql|load")).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(fakeBridge.callsOf("plugin:sql|load")).toHaveLength(1);
    expect(fakeBridge.callsOf("plugin:sql|select")).toHaveLength(0);
  });

  test("a dragged card carries its record for the canvas, as a copy", async () => {
    serveHistory([row(1)]);
    renderPanel();
    const card = await screen.findByTestId("gallery-card");
    expect(card.getAttribute("draggable")).toBe("true");
    const values = new Map<string, string>();
    const dataTransfer = {
      setData: (type: string, value: string) => values.set(type, value),
      effectAllowed: "all",
    };
    fireEvent.dragStart(card, { dataTransfer });
    const json =
      `{"id":"g1","filePath":"${outputs}/out-1.png","prompt":"prompt 1","modelId":"fal-ai/flux/dev",` +
      `"workflowJson":"{}","mediaType":"image","createdAt":${BASE + 1000}}`;
    expect(Object.fromEntries(values)).toEqual({
      "application/vellarion-generation": json,
      "text/plain": `vellarion-generation:${json}`,
    });
    expect(dataTransfer.effectAllowed).toBe("copy");
  });
});

describe("the grid", () => {
  test("seven records fill two rows and a third with one card", async () => {
    serveHistory(Array.from({ length: 7 }, (_, i) => row(i + 1)));
    renderPanel();
    await waitFor(() => expect(cardIds()).toHaveLength(7));
    const rows = screen.getAllByTestId("gallery-row");
    expect(rows.map((element) => within(element).getAllByTestId("gallery-card").length)).toEqual([
      3, 3, 1,
    ]);
    // 12 px above the first row, rows 120 px apart.
    expect(rows.map((element) => element.style.transform)).toEqual([
      "translateY(12px)",
      "translateY(132px)",
      "translateY(252px)",
    ]);
  });

  test("of 20 rows only those in view and 4 beyond are drawn; scrolling moves the window", async () => {
    serveHistory(Array.from({ length: 60 }, (_, i) => row(i + 1)));
    renderPanel();
    await waitFor(() => expect(count()).toBe("60"));
    const scroller = screen.getByTestId("gallery-scroll");
    // 20 rows of 120 px and 12 px before and after them.
    expect((scroller.firstElementChild as HTMLElement).style.height).toBe("2424px");
    const drawn = () =>
      screen
        .getAllByTestId("gallery-row")
        .map((element) => (Number(/\d+/.exec(element.style.transform)![0]) - 12) / 120);
    // Rows 0 to 3 are in view (12 + 4 * 120 > 480), then 4 more.
    expect(drawn()).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);

    scroller.scrollTop = 1212; // rows 10 to 13 in view
    fireEvent.scroll(scroller);
    await waitFor(() => expect(drawn()).toEqual([6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]));
  });
});
