import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The voice table behind the SQL bridge, and the media server's port.
const db = vi.hoisted(() => ({
  rows: [] as {
    id: string;
    name: string;
    voice_id: string;
    preview_url: string | null;
    created_at: number;
  }[],
  statements: [] as [string, unknown[]][],
}));

vi.mock("../invoke", () => ({
  invoke: async (cmd: string, args: { db?: string; query?: string; values?: unknown[] }) => {
    if (cmd === "get_media_server_port") return 47100;
    if (cmd === "plugin:sql|load") return args.db;
    const query = args.query ?? "";
    const values = args.values ?? [];
    db.statements.push([query, values]);
    if (query.startsWith("SELECT")) return [...db.rows].sort((a, b) => b.created_at - a.created_at);
    if (query.startsWith("DELETE")) db.rows = db.rows.filter((r) => r.id !== values[0]);
    if (query.startsWith("UPDATE"))
      db.rows = db.rows.map((r) => (r.id === values[1] ? { ...r, name: values[0] as string } : r));
    return [1, 0];
  },
}));

import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import { VoiceLibrarySection } from "./VoiceLibrarySection";

// jsdom plays nothing: each element's play and pause only record what they were asked.
// A preview still loading has started (its "play" event has fired) but its play()
// settles only later; a pause meanwhile refuses it in a task of its own, as the
// web view does.
type PlayState = { playing: boolean; plays: number; refuseStart?: () => void };
const players = new Map<HTMLMediaElement, PlayState>();
let playFails = false;
let stillLoading = false;

function stateOf(element: HTMLMediaElement): PlayState {
  let state = players.get(element);
  if (!state) players.set(element, (state = { playing: false, plays: 0 }));
  return state;
}

beforeEach(() => {
  players.clear();
  playFails = false;
  stillLoading = false;
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(function (
    this: HTMLMediaElement,
  ) {
    if (playFails) return Promise.reject(new DOMException("no sound", "NotAllowedError"));
    const state = stateOf(this);
    state.playing = true;
    state.plays++;
    this.dispatchEvent(new Event("play"));
    if (!stillLoading) return Promise.resolve();
    return new Promise<void>((_, reject) => {
      state.refuseStart = () =>
        setTimeout(() => reject(new DOMException("interrupted by pause", "AbortError")));
    });
  });
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(function (
    this: HTMLMediaElement,
  ) {
    const state = stateOf(this);
    if (!state.playing) return;
    state.playing = false;
    state.refuseStart?.();
    state.refuseStart = undefined;
    this.dispatchEvent(new Event("pause"));
  });
  const now = Date.now();
  db.rows = [
    {
      id: "a",
      name: "Narrator",
      voice_id: "voice-aaaa-1111",
      preview_url: "/home/u/Documents/Vellarion/Outputs/a.mp3",
      created_at: now - 3 * 3_600_000,
    },
    {
      id: "b",
      name: "Villain",
      voice_id: "voice-bbbb-2222",
      preview_url: "https://cdn.example/b.mp3",
      created_at: now - 60_000,
    },
    {
      id: "c",
      name: "Silent",
      voice_id: "voice-cccc-3333",
      preview_url: null,
      created_at: now - 2 * 86_400_000,
    },
  ];
  db.statements.length = 0;
  useVoiceLibraryStore.setState({ voices: [], hasLoaded: false, error: null, isLoading: false });
});

afterEach(() => {
  // Rows going away pause their audio: unmount while play and pause are still ours.
  cleanup();
  vi.restoreAllMocks();
});

async function renderLoaded() {
  await act(() => useVoiceLibraryStore.getState().refresh());
  render(<VoiceLibrarySection />);
  return userEvent.setup();
}

/** Lets the tasks that refuse interrupted starts run. */
const answerRefusedStarts = () => new Promise<void>((resolve) => setTimeout(resolve));

const row = (name: string) => screen.getByDisplayValue(name).closest<HTMLElement>(".rounded-xl")!;
const audioOf = (name: string) => row(name).querySelector("audio")!;

describe("the voice library section", () => {
  it("shows the empty box when no voice is saved", () => {
    render(<VoiceLibrarySection />);
    expect(screen.getByText("No saved voices yet")).toBeTruthy();
    expect(
      screen.getByText("Clone a voice and click “Save” in the Voice Cloning node."),
    ).toBeTruthy();
  });

  it("lists the voices newest first, each with its age and whether it has a preview", async () => {
    await renderLoaded();
    const names = screen.getAllByLabelText<HTMLInputElement>("Voice name").map((f) => f.value);
    expect(names).toEqual(["Villain", "Narrator", "Silent"]);
    expect(within(row("Villain")).getByText("Saved 1m ago")).toBeTruthy();
    expect(within(row("Narrator")).getByText("Saved 3h ago")).toBeTruthy();
    await waitFor(() => expect(within(row("Narrator")).getByText("Preview ready")).toBeTruthy());
    expect(audioOf("Narrator").getAttribute("src")).toBe(
      "http://127.0.0.1:47100/" + encodeURIComponent("/home/u/Documents/Vellarion/Outputs/a.mp3"),
    );
    expect(audioOf("Villain").getAttribute("src")).toBe("https://cdn.example/b.mp3");
    expect(within(row("Silent")).getByText("No preview")).toBeTruthy();
    expect(within(row("Silent")).queryByRole("button", { name: "Play preview" })).toBeNull();
    expect(row("Silent").querySelector("audio")).toBeNull();
  });

  it("plays one preview at a time: starting another stops the first at its start", async () => {
    const user = await renderLoaded();
    await waitFor(() => expect(audioOf("Narrator")).toBeTruthy());
    await user.click(within(row("Villain")).getByRole("button", { name: "Play preview" }));
    expect(stateOf(audioOf("Villain")).playing).toBe(true);
    audioOf("Villain").currentTime = 4;

    await user.click(within(row("Narrator")).getByRole("button", { name: "Play preview" }));
    expect(stateOf(audioOf("Narrator")).playing).toBe(true);
    expect(stateOf(audioOf("Villain")).playing).toBe(false);
    expect(audioOf("Villain").currentTime).toBe(0);
    expect(within(row("Villain")).getByRole("button", { name: "Play preview" })).toBeTruthy();
    expect(within(row("Narrator")).getByRole("button", { name: "Pause preview" })).toBeTruthy();

    await user.click(within(row("Narrator")).getByRole("button", { name: "Pause preview" }));
    expect(stateOf(audioOf("Narrator")).playing).toBe(false);
    expect(within(row("Narrator")).getByRole("button", { name: "Play preview" })).toBeTruthy();
  });

  it("a preview started while another still loads is the one that plays", async () => {
    const user = await renderLoaded();
    await waitFor(() => expect(audioOf("Narrator")).toBeTruthy());
    stillLoading = true;
    await user.click(within(row("Villain")).getByRole("button", { name: "Play preview" }));
    stillLoading = false;
    await user.click(within(row("Narrator")).getByRole("button", { name: "Play preview" }));
    await act(answerRefusedStarts);
    expect(stateOf(audioOf("Villain")).playing).toBe(false);
    expect(stateOf(audioOf("Narrator")).playing).toBe(true);
    expect(within(row("Narrator")).getByRole("button", { name: "Pause preview" })).toBeTruthy();
    expect(within(row("Villain")).getByRole("button", { name: "Play preview" })).toBeTruthy();
  });

  it("a start refused late does not stop a later start of the same row", async () => {
    await renderLoaded();
    await waitFor(() => expect(audioOf("Narrator")).toBeTruthy());
    const play = (name: string) =>
      fireEvent.click(within(row(name)).getByRole("button", { name: "Play preview" }));
    stillLoading = true;
    play("Villain");
    stillLoading = false;
    play("Narrator");
    // Villain again, before the refusal of its first start has been answered.
    play("Villain");
    await act(answerRefusedStarts);
    expect(stateOf(audioOf("Villain")).playing).toBe(true);
    expect(within(row("Villain")).getByRole("button", { name: "Pause preview" })).toBeTruthy();
    expect(within(row("Narrator")).getByRole("button", { name: "Play preview" })).toBeTruthy();
  });

  it("a preview that ends, or cannot start, shows its play icon again", async () => {
    const user = await renderLoaded();
    await user.click(within(row("Villain")).getByRole("button", { name: "Play preview" }));
    fireEvent.ended(audioOf("Villain"));
    expect(within(row("Villain")).getByRole("button", { name: "Play preview" })).toBeTruthy();

    playFails = true;
    await user.click(within(row("Villain")).getByRole("button", { name: "Play preview" }));
    await waitFor(() =>
      expect(within(row("Villain")).getByRole("button", { name: "Play preview" })).toBeTruthy(),
    );
  });

  it("renames on leaving the field, trimmed; a blank name keeps the stored one", async () => {
    const user = await renderLoaded();
    const field = screen.getByDisplayValue<HTMLInputElement>("Villain");
    await user.clear(field);
    await user.type(field, "  Hero  {Enter}");
    await waitFor(() => expect(useVoiceLibraryStore.getState().voices[0]?.name).toBe("Hero"));
    expect(db.statements.filter(([q]) => q.startsWith("UPDATE"))).toEqual([
      ["UPDATE voice_profiles SET name = ?1 WHERE id = ?2", ["Hero", "b"]],
    ]);
    expect(field.value).toBe("Hero");

    await user.clear(field);
    await user.type(field, "   ");
    fireEvent.blur(field);
    expect(field.value).toBe("Hero");
    // Leaving an unchanged name writes nothing.
    fireEvent.focus(field);
    fireEvent.blur(field);
    expect(db.statements.filter(([q]) => q.startsWith("UPDATE"))).toHaveLength(1);
  });

  it("deletes at once; with the last voice gone the empty box shows", async () => {
    db.rows = db.rows.slice(0, 1);
    const user = await renderLoaded();
    await user.click(screen.getByRole("button", { name: "Delete voice" }));
    await screen.findByText("No saved voices yet");
    expect(db.rows).toEqual([]);
  });

  it("stops a playing preview when its voice is deleted", async () => {
    const user = await renderLoaded();
    await user.click(within(row("Villain")).getByRole("button", { name: "Play preview" }));
    const playing = audioOf("Villain");
    await user.click(within(row("Villain")).getByRole("button", { name: "Delete voice" }));
    await waitFor(() => expect(screen.queryByDisplayValue("Villain")).toBeNull());
    expect(stateOf(playing).playing).toBe(false);
  });
});
