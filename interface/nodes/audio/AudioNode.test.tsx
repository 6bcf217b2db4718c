import { act, fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi, type Mock } from "vitest";

const media = vi.hoisted(() => ({ port: new Promise<number>(() => {}) }));
vi.mock("../../app/invoke", () => ({ invoke: async () => null }));
vi.mock("../../app/commands", async (original) => ({
  ...(await original<typeof import("../../app/commands")>()),
  getMediaServerPort: () => media.port,
}));
vi.mock("../../models/useModelSchema", () => ({ useModelSchema: () => 0 }));

import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { AudioNodeData, WorkflowNode } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { useVoiceLibraryStore, type VoiceLibraryState } from "../../gallery/voiceLibraryStore";
import type { VoiceProfile } from "../../gallery/voiceProfilesTable";
import { renderNodesOnGraph } from "../../testing/renderOnGraph";
import { changeNodeModel } from "../generation/modelSwitch";
import { audioRunRules } from "./audioRunRules";
import { waveformHeights } from "./Waveform";

const CLONE = { provider: "fal", id: "fal-ai/minimax/voice-clone" } as const;
const URL = "https://fal.media/files/out.mp3";
const VOICE = "Voice2026abcdef";

function audioNode(data: Partial<AudioNodeData> = {}): WorkflowNode {
  const made = createCanvasNode("AudioNode", { x: 0, y: 0 }, 1, []);
  return { ...made, id: "aud", data: { ...made.data, ...data } } as WorkflowNode;
}

const nodeElement = () => document.querySelector<HTMLElement>(".react-flow__node")!;
const inNode = () => within(nodeElement());
const nodeData = () => useWorkflowStore.getState().nodes[0]!.data as AudioNodeData;
const bars = () => [...screen.getByTestId("waveform").children] as HTMLElement[];

const profile = (name: string, voiceId: string): VoiceProfile => ({
  id: `p-${name}`,
  name,
  voiceId,
  previewUrl: null,
  createdAt: 1,
});

let createVoice: Mock<VoiceLibraryState["createVoice"]>;
let refresh: Mock<VoiceLibraryState["refresh"]>;

beforeEach(() => {
  media.port = new Promise<number>(() => {});
  createVoice = vi.fn<VoiceLibraryState["createVoice"]>(async (name, voiceId) => {
    const made = profile(name, voiceId);
    useVoiceLibraryStore.setState((s) => ({ voices: [made, ...s.voices] }));
    return made;
  });
  refresh = vi.fn<VoiceLibraryState["refresh"]>(async () => {});
  useVoiceLibraryStore.setState({ voices: [], hasLoaded: true, createVoice, refresh });
});

describe("the audio node", () => {
  it("without an output: the faint music icon, no player; the library is loaded once", () => {
    useVoiceLibraryStore.setState({ hasLoaded: false });
    renderNodesOnGraph([audioNode()]);
    expect(screen.getByTestId("audio-body").querySelector("svg")).not.toBeNull();
    expect(screen.queryByTestId("waveform")).toBeNull();
    expect(inNode().queryByRole("button", { name: "Play" })).toBeNull();
    expect(screen.queryByTestId("saved-mark")).toBeNull();
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it("does not load a library that has loaded", () => {
    renderNodesOnGraph([audioNode()]);
    expect(refresh).not.toHaveBeenCalled();
  });

  it("plays the output: 32 bars of the wave, orange and lively while playing", () => {
    renderNodesOnGraph([audioNode({ lastOutputUrl: URL, lastSavedPath: null })]);
    const audio = screen.getByTestId<HTMLAudioElement>("audio-output");
    expect(audio.getAttribute("src")).toBe(URL);
    expect(bars()).toHaveLength(32);
    expect(waveformHeights.slice(0, 3).map((h) => Math.round(h * 100) / 100)).toEqual([
      32, 36.97, 36.39,
    ]);
    expect(Math.min(...waveformHeights)).toBeGreaterThanOrEqual(4);
    expect(bars()[0]!.style.height).toBe("2rem");
    expect(bars().every((bar) => bar.style.opacity === "0.5")).toBe(true);
    expect(bars()[0]!.className).toContain("bg-zinc-600");

    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    fireEvent.click(inNode().getByRole("button", { name: "Play" }));
    expect(play).toHaveBeenCalledTimes(1);
    fireEvent.play(audio);
    expect(inNode().getByRole("button", { name: "Pause" })).toBeTruthy();
    expect(bars()[0]!.className).toContain("bg-orange-400");
    for (const bar of bars()) {
      expect(Number(bar.style.opacity)).toBeGreaterThanOrEqual(0.6);
      expect(Number(bar.style.opacity)).toBeLessThanOrEqual(1);
    }
    fireEvent.ended(audio);
    expect(inNode().getByRole("button", { name: "Play" })).toBeTruthy();
    play.mockRestore();
  });

  it("a saved file waits for the media server: play does nothing until then", async () => {
    let givePort!: (port: number) => void;
    media.port = new Promise<number>((resolve) => (givePort = resolve));
    const saved = "/home/u/Documents/Vellarion/Outputs/2026-03-09/a.mp3";
    renderNodesOnGraph([audioNode({ lastOutputUrl: saved, lastSavedPath: saved })]);
    expect(screen.getByTestId("saved-mark").getAttribute("class")).toContain("text-orange-500");
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    const audio = screen.getByTestId<HTMLAudioElement>("audio-output");
    expect(audio.getAttribute("src")).toBeNull();
    fireEvent.click(inNode().getByRole("button", { name: "Play" }));
    expect(play).not.toHaveBeenCalled();
    await act(async () => givePort(4100));
    expect(audio.getAttribute("src")).toMatch(/^http:\/\/127\.0\.0\.1:4100\//);
    fireEvent.click(inNode().getByRole("button", { name: "Play" }));
    expect(play).toHaveBeenCalledTimes(1);
    play.mockRestore();
  });

  it("a new source sets the button back to Play: the saved file in place of the URL, a new run's output", async () => {
    media.port = Promise.resolve(4100);
    renderNodesOnGraph([audioNode({ lastOutputUrl: URL, lastSavedPath: null })]);
    const audio = screen.getByTestId<HTMLAudioElement>("audio-output");
    fireEvent.play(audio);
    expect(inNode().getByRole("button", { name: "Pause" })).toBeTruthy();

    // The auto-save swaps the service's URL for the saved file: the element
    // reloads from the media server and stops, without a pause event.
    const saved = "/home/u/Documents/Vellarion/Outputs/2026-03-09/a.mp3";
    await act(async () =>
      useWorkflowStore.getState().updateNode("aud", { lastOutputUrl: saved, lastSavedPath: saved }),
    );
    expect(audio.getAttribute("src")).toBe("http://127.0.0.1:4100/" + encodeURIComponent(saved));
    expect(inNode().getByRole("button", { name: "Play" })).toBeTruthy();

    fireEvent.play(audio);
    act(() => useWorkflowStore.getState().updateNode("aud", { lastOutputUrl: `${URL}?run=2` }));
    expect(inNode().getByRole("button", { name: "Play" })).toBeTruthy();
  });

  it("a clone model's voice: saved under a name, then shown as saved", async () => {
    const user = userEvent.setup();
    renderNodesOnGraph([
      audioNode({ model: CLONE, lastOutputUrl: URL, voiceId: VOICE, voiceName: null }),
    ]);
    const line = screen.getByTestId("voice-line");
    expect(within(line).getByTestId("voice-id").textContent).toBe(VOICE);
    expect(within(line).getByRole("button", { name: "Copy voice ID" })).toBeTruthy();

    await user.click(within(line).getByRole("button", { name: "Save" }));
    const dialog = await screen.findByRole("dialog", { name: "Save Voice" });
    const field = within(dialog).getByPlaceholderText<HTMLInputElement>("e.g. John - Clean");
    expect(field.value).toBe("Voice Voice2");

    // Blanks save nothing, and Enter never saves.
    await user.clear(field);
    await user.type(field, "   {Enter}");
    await user.click(within(dialog).getByRole("button", { name: "Save Voice" }));
    expect(createVoice).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();

    await user.clear(field);
    await user.type(field, "  Anna - Clean ");
    await user.click(within(dialog).getByRole("button", { name: "Save Voice" }));
    expect(createVoice).toHaveBeenCalledWith("Anna - Clean", VOICE, URL);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(nodeData().voiceName).toBe("Anna - Clean");
    expect(within(line).getByText("Saved: Anna - Clean")).toBeTruthy();
    expect(within(line).queryByRole("button", { name: "Save" })).toBeNull();
  });

  it("a failed save keeps the dialog open and the node as it was; Cancel keeps the typed name", async () => {
    const user = userEvent.setup();
    createVoice.mockResolvedValue(null);
    renderNodesOnGraph([
      audioNode({ model: CLONE, lastOutputUrl: URL, voiceId: VOICE, voiceName: "Old name" }),
    ]);
    await user.click(inNode().getByRole("button", { name: "Save" }));
    const dialog = await screen.findByRole("dialog");
    const field = within(dialog).getByRole<HTMLInputElement>("textbox");
    expect(field.value).toBe("Old name");
    await user.click(within(dialog).getByRole("button", { name: "Save Voice" }));
    expect(createVoice).toHaveBeenCalledWith("Old name", VOICE, URL);
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(nodeData().voiceName).toBe("Old name");

    await user.type(field, "!");
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await user.click(inNode().getByRole("button", { name: "Save" }));
    expect((await screen.findByRole<HTMLInputElement>("textbox")).value).toBe("Old name");
  });

  it('saves once however often "Save Voice" is clicked; the button waits for the save', async () => {
    const user = userEvent.setup();
    let finish!: () => void;
    createVoice.mockImplementation(
      (name, voiceId) =>
        new Promise((resolve) => {
          finish = () => {
            const made = profile(name, voiceId);
            useVoiceLibraryStore.setState((s) => ({ voices: [made, ...s.voices] }));
            resolve(made);
          };
        }),
    );
    renderNodesOnGraph([
      audioNode({ model: CLONE, lastOutputUrl: URL, voiceId: VOICE, voiceName: null }),
    ]);
    await user.click(inNode().getByRole("button", { name: "Save" }));
    const dialog = await screen.findByRole("dialog", { name: "Save Voice" });
    const saveButton = within(dialog).getByRole<HTMLButtonElement>("button", {
      name: "Save Voice",
    });
    // Two clicks before anything re-renders, as a quick double click gives.
    act(() => {
      saveButton.click();
      saveButton.click();
    });
    await user.click(saveButton);
    expect(createVoice).toHaveBeenCalledTimes(1);
    expect(saveButton.disabled).toBe(true);

    await act(async () => finish());
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(useVoiceLibraryStore.getState().voices).toHaveLength(1);
    expect(within(screen.getByTestId("voice-line")).getByText("Saved: Voice Voice2")).toBeTruthy();
  });

  it("shows as saved whenever the library holds the voice, whatever the node's name", () => {
    useVoiceLibraryStore.setState({ voices: [profile("Library name", VOICE)] });
    renderNodesOnGraph([
      audioNode({ model: CLONE, lastOutputUrl: URL, voiceId: VOICE, voiceName: null }),
    ]);
    expect(screen.getByText("Saved: Library name")).toBeTruthy();
  });

  it.each([
    ["a speech model", { provider: "fal", id: "fal-ai/minimax/speech-2.8-hd" }],
    [
      "voice-cloning in the owner/name form",
      { owner: "minimax", name: "voice-cloning", version: "1" },
    ],
  ])("no voice line for %s", (_name, model) => {
    renderNodesOnGraph([audioNode({ model: model as never, lastOutputUrl: URL, voiceId: VOICE })]);
    expect(screen.getByTestId("waveform")).toBeTruthy();
    expect(screen.queryByTestId("voice-line")).toBeNull();
  });

  it("a model switch removes the voice line", () => {
    renderNodesOnGraph([audioNode({ model: CLONE, lastOutputUrl: URL, voiceId: VOICE })]);
    expect(screen.getByTestId("voice-line")).toBeTruthy();
    act(() => changeNodeModel("aud", audioRunRules, "fal:fal-ai/minimax/voice-cloning"));
    expect(nodeData().voiceId).toBeNull();
    expect(screen.queryByTestId("voice-line")).toBeNull();
  });
});
