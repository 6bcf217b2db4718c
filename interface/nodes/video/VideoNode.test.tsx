import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, describe, expect, it, vi } from "vitest";

vi.mock("../../app/invoke", () => ({
  invoke: async (cmd: string) => (cmd === "get_media_server_port" ? 4711 : null),
}));
vi.mock("../../models/useModelSchema", () => ({ useModelSchema: () => 0 }));

import { createCanvasNode } from "../../editor/canvas/nodeFactory";
import type { VideoNodeData, WorkflowNode } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { renderNodesOnGraph } from "../../testing/renderOnGraph";

const play = vi.fn(() => Promise.resolve());
const pause = vi.fn();
beforeAll(() => {
  HTMLMediaElement.prototype.load = () => {};
  HTMLMediaElement.prototype.play = play;
  HTMLMediaElement.prototype.pause = pause;
});

function videoNode(data: Partial<VideoNodeData> = {}): WorkflowNode {
  const made = createCanvasNode("VideoNode", { x: 0, y: 0 }, 1, []);
  return { ...made, id: "vid", data: { ...made.data, ...data } } as WorkflowNode;
}

const nodeElement = () => document.querySelector<HTMLElement>(".react-flow__node")!;
const inNode = () => within(nodeElement());
const video = () => nodeElement().querySelector("video");

describe("the video node", () => {
  it.each([
    ["9:16", "9 / 16"],
    ["auto", "1 / 1"],
    [undefined, "1 / 1"],
  ])("a preset whose aspect ratio is %s shows a box of %s", (ratio, expected) => {
    renderNodesOnGraph([
      videoNode({ inputs: { prompt: "", ...(ratio && { aspect_ratio: ratio }) } }),
    ]);
    expect(screen.getByTestId("video-preview").style.aspectRatio).toBe(expected);
  });

  it("with nothing to play: the placeholder, full screen disabled", () => {
    renderNodesOnGraph([videoNode()]);
    expect(video()).toBeNull();
    expect(
      (inNode().getByRole("button", { name: "Fullscreen" }) as HTMLButtonElement).disabled,
    ).toBe(true);
  });

  it("plays and pauses its output; a new output sets the button back to Play", async () => {
    renderNodesOnGraph([videoNode({ lastOutputUrl: "https://fal.media/a.mp4" })]);
    await waitFor(() => expect(video()?.getAttribute("src")).toBe("https://fal.media/a.mp4"));
    expect(video()!.hasAttribute("controls")).toBe(false);
    await userEvent.click(inNode().getByRole("button", { name: "Play" }));
    expect(play).toHaveBeenCalled();
    fireEvent.play(video()!);
    expect(inNode().getByRole("button", { name: "Pause" })).toBeTruthy();
    act(() =>
      useWorkflowStore.getState().updateNode("vid", { lastOutputUrl: "https://fal.media/b.mp4" }),
    );
    await waitFor(() => expect(video()!.getAttribute("src")).toBe("https://fal.media/b.mp4"));
    expect(inNode().getByRole("button", { name: "Play" })).toBeTruthy();
    fireEvent.play(video()!);
    fireEvent.ended(video()!);
    expect(inNode().getByRole("button", { name: "Play" })).toBeTruthy();
  });

  it("without an output plays its source file through the media server, and shows it full screen", async () => {
    const path = "/home/u/Documents/Vellarion/Uploads/clip.mp4";
    renderNodesOnGraph([videoNode({ sourcePath: path, lastSavedPath: path })]);
    const served = "http://127.0.0.1:4711/" + encodeURIComponent(path);
    await waitFor(() => expect(video()?.getAttribute("src")).toBe(served));
    expect(screen.getByTestId("saved-mark")).toBeTruthy();
    await userEvent.click(inNode().getByRole("button", { name: "Fullscreen" }));
    const dialog = await screen.findByRole("dialog");
    const big = dialog.querySelector("video")!;
    expect(big.getAttribute("src")).toBe(served);
    expect(big.hasAttribute("controls")).toBe(true);
    expect(within(dialog).getByRole("button", { name: "Close" })).toBeTruthy();
  });

  it("an output that goes away leaves the placeholder", async () => {
    renderNodesOnGraph([videoNode({ lastOutputUrl: "https://fal.media/a.mp4" })]);
    await waitFor(() => expect(video()).not.toBeNull());
    act(() => useWorkflowStore.getState().updateNode("vid", { lastOutputUrl: null }));
    await waitFor(() => expect(video()).toBeNull());
  });
});
