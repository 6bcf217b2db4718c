import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../app/invoke", () => ({
  invoke: async (cmd: string) => {
    if (cmd === "get_media_server_port") return 47100;
    throw `Command ${cmd} not found`;
  },
}));

import type { VoiceProfile } from "../../gallery/voiceProfilesTable";
import { VoicePicker } from "./VoicePicker";

const voices: VoiceProfile[] = [
  {
    id: "n",
    name: "Narrator of long stories",
    voiceId: "voice-narrator-0001",
    previewUrl: "/home/u/Documents/Vellarion/Outputs/n.mp3",
    createdAt: 3,
  },
  { id: "q", name: "Quiet", voiceId: "voice-quiet-0002", previewUrl: null, createdAt: 2 },
  { id: "t", name: "Twin", voiceId: "voice-narrator-0001", previewUrl: null, createdAt: 1 },
];

let playing: Set<HTMLMediaElement>;

beforeEach(() => {
  playing = new Set();
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(function (
    this: HTMLMediaElement,
  ) {
    playing.add(this);
    this.dispatchEvent(new Event("play"));
    return Promise.resolve();
  });
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(function (
    this: HTMLMediaElement,
  ) {
    if (playing.delete(this)) this.dispatchEvent(new Event("pause"));
  });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** The picker over a value it keeps itself, as the panel keeps it in the node's inputs. */
function Picker({
  initial = "",
  disabled = false,
  list = voices,
  onChange = () => {},
  onOpenLibrary = () => {},
}: {
  initial?: string;
  disabled?: boolean;
  list?: VoiceProfile[];
  onChange?: (value: string) => void;
  onOpenLibrary?: () => void;
}) {
  const [value, setValue] = useState(initial);
  return (
    <VoicePicker
      value={value}
      disabled={disabled}
      voices={list}
      onOpenLibrary={onOpenLibrary}
      onChange={(next) => {
        onChange(next);
        setValue(next);
      }}
    />
  );
}

describe("the voice picker", () => {
  it("stores every edit of the field as the voice id", async () => {
    const changes: string[] = [];
    render(<Picker onChange={(v) => changes.push(v)} />);
    await userEvent.setup().type(screen.getByPlaceholderText("Voice ID"), "ab");
    expect(changes).toEqual(["a", "ab"]);
  });

  it("lists the saved voices with the start of their ids, marks the first match and stores a choice", async () => {
    const changes: string[] = [];
    const user = userEvent.setup();
    render(<Picker initial="voice-narrator-0001" onChange={(v) => changes.push(v)} />);
    await user.click(screen.getByRole("button", { name: "Saved" }));
    expect(screen.getByText("Saved voices")).toBeTruthy();
    const items = await screen.findAllByRole("menuitemradio");
    expect(items.map((i) => i.textContent)).toEqual([
      "Narrator of long storiesvoice-na",
      "Quietvoice-qu",
      "Twinvoice-na",
    ]);
    expect(items.map((i) => i.getAttribute("aria-checked"))).toEqual(["true", "false", "false"]);
    await user.click(items[1]!);
    expect(changes).toEqual(["voice-quiet-0002"]);
    expect(screen.getByPlaceholderText<HTMLInputElement>("Voice ID").value).toBe(
      "voice-quiet-0002",
    );
  });

  it("offers no voice when none is saved", async () => {
    const user = userEvent.setup();
    render(<Picker list={[]} />);
    await user.click(screen.getByRole("button", { name: "Saved" }));
    const item = await screen.findByRole("menuitem", { name: "No voices saved" });
    expect(item.getAttribute("aria-disabled")).toBe("true");
  });

  it("plays the matching voice's preview; one changed character removes it and stops the sound", async () => {
    const user = userEvent.setup();
    render(<Picker initial="voice-narrator-0001" />);
    const play = await screen.findByRole("button", { name: "Play preview" });
    const audio = document.querySelector("audio")!;
    expect(audio.getAttribute("src")).toBe(
      "http://127.0.0.1:47100/" + encodeURIComponent("/home/u/Documents/Vellarion/Outputs/n.mp3"),
    );
    await user.click(play);
    expect(playing.has(audio)).toBe(true);
    expect(screen.getByRole("button", { name: "Pause preview" }).title).toBe("Pause preview");

    fireEvent.change(screen.getByPlaceholderText("Voice ID"), {
      target: { value: "voice-narrator-000" },
    });
    await waitFor(() => expect(screen.queryByRole("button", { name: /preview/ })).toBeNull());
    expect(document.querySelector("audio")).toBeNull();
    expect(playing.has(audio)).toBe(false);
    expect(audio.currentTime).toBe(0);
  });

  it("has no preview for a voice without one, or for an id no voice has", async () => {
    const { unmount } = render(<Picker initial="voice-quiet-0002" />);
    await act(async () => {});
    expect(screen.queryByRole("button", { name: "Play preview" })).toBeNull();
    unmount();
    render(<Picker initial="someone-else" />);
    await act(async () => {});
    expect(screen.queryByRole("button", { name: "Play preview" })).toBeNull();
  });

  it("keeps the library and the preview at hand while the node runs", async () => {
    const opened = vi.fn();
    const user = userEvent.setup();
    render(<Picker initial="voice-narrator-0001" disabled onOpenLibrary={opened} />);
    expect(screen.getByPlaceholderText("Voice ID")).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Saved" })).toHaveProperty("disabled", true);
    await user.click(screen.getByRole("button", { name: "Open Voice Library" }));
    expect(opened).toHaveBeenCalledTimes(1);
    expect(await screen.findByRole("button", { name: "Play preview" })).toHaveProperty(
      "disabled",
      false,
    );
  });
});
