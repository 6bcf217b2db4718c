import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../testing/fakeBridge";
import { createCanvasNode } from "../editor/canvas/nodeFactory";
import { useProjectStore } from "../editor/projects/projectStore";
import type { WorkflowNode } from "../editor/types";
import { useWorkflowStore } from "../editor/workflowStore";
import { renderNodesOnGraph } from "../testing/renderOnGraph";
import { videoErrorDetail } from "./VideoFullscreenPlayer";

// The bridge: the open dialog and the copy answer what each test queues;
// the port query answers at once.
const bridge = vi.hoisted(() => ({
  calls: [] as { cmd: string; args: unknown }[],
  dialog: [] as (() => Promise<unknown>)[],
  copy: [] as (() => Promise<unknown>)[],
}));
vi.mock("../app/invoke", () => ({
  invoke: async (cmd: string, args: unknown) => {
    bridge.calls.push({ cmd, args });
    if (cmd === "plugin:dialog|open") return bridge.dialog.shift()!();
    if (cmd === "media_upload_copy_from_path") return bridge.copy.shift()!();
    if (cmd === "get_media_server_port") return 4711;
    throw `Command ${cmd} not found`;
  },
}));

beforeAll(() => {
  // jsdom has no media playback; the players only need these to exist.
  HTMLMediaElement.prototype.load = () => {};
  HTMLMediaElement.prototype.pause = () => {};
  HTMLMediaElement.prototype.play = () => Promise.resolve();
});

beforeEach(() => {
  bridge.calls.length = 0;
  bridge.dialog.length = 0;
  bridge.copy.length = 0;
});

const uploads = "/home/u/Documents/Vellarion/Uploads";

function mediaNode(data: Record<string, unknown> = {}, selected = false): WorkflowNode {
  const node = createCanvasNode("MediaUploadNode", { x: 0, y: 0 }, 1, []);
  return { ...node, selected, data: { ...node.data, ...data } } as WorkflowNode;
}

const withImage = {
  runState: "success",
  progress: 1,
  outputType: "image",
  fileName: "cat.png",
  mimeType: "image/png",
  mediaUrl: `${uploads}/cat.png`,
  replicateUrl: `${uploads}/cat.png`,
};

const nodeData = () => useWorkflowStore.getState().nodes[0]!.data;
const nodeElement = () => document.querySelector<HTMLElement>(".react-flow__node")!;
const headerLabel = () =>
  nodeElement().querySelector("[data-node-header]")!.lastElementChild!.textContent;
const outputDot = () =>
  nodeElement().querySelector(".react-flow__handle.source [data-handle-dot]")!.classList;

describe("the media-upload node", () => {
  it("without media offers Upload, has one output and no input", () => {
    renderNodesOnGraph([mediaNode()]);
    const node = within(nodeElement());
    expect(node.getByText("Media Upload")).toBeTruthy();
    expect(headerLabel()).toBe("Upload");
    expect(node.getByRole("button", { name: "Upload" })).toBeTruthy();
    expect((node.getByRole("button", { name: "Fullscreen" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    expect(nodeElement().querySelectorAll(".react-flow__handle.target")).toHaveLength(0);
    expect(nodeElement().querySelectorAll(".react-flow__handle.source")).toHaveLength(1);
    expect(outputDot()).toContain("border-violet-500");
  });

  it("adds its header and hover button when the pointer first enters it", () => {
    renderNodesOnGraph([mediaNode()], undefined, { hovered: false });
    const node = within(nodeElement());
    expect(nodeElement().querySelector("[data-node-header]")).toBeNull();
    expect(node.queryByRole("button", { name: "Fullscreen" })).toBeNull();
    expect(node.getByRole("button", { name: "Upload" })).toBeTruthy();
    fireEvent.pointerEnter(nodeElement().firstElementChild!);
    expect(headerLabel()).toBe("Upload");
    expect(node.getByRole("button", { name: "Fullscreen" })).toBeTruthy();
  });

  it("imports a picked file: the dialog's four filters, Copying… while the copy runs, then the media", async () => {
    const copy = deferred<unknown>();
    bridge.dialog.push(async () => "/home/u/Videos/holiday.MP4");
    bridge.copy.push(() => copy.promise);
    renderNodesOnGraph([mediaNode()]);
    const id = useWorkflowStore.getState().nodes[0]!.id;
    await userEvent.click(screen.getByRole("button", { name: "Upload" }));

    expect(bridge.calls[0]).toEqual({
      cmd: "plugin:dialog|open",
      args: {
        options: {
          multiple: false,
          directory: false,
          filters: [
            expect.objectContaining({ name: "All Media" }),
            expect.objectContaining({ name: "Images" }),
            expect.objectContaining({ name: "Videos" }),
            expect.objectContaining({ name: "Audio" }),
          ],
        },
      },
    });
    const copying = await screen.findByRole("button", { name: "Copying…" });
    expect((copying as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByTestId("media-upload-progress")).toBeTruthy();
    expect(bridge.calls[1]).toEqual({
      cmd: "media_upload_copy_from_path",
      args: {
        req: { node_id: id, source_path: "/home/u/Videos/holiday.MP4", file_name: "holiday.MP4" },
      },
    });

    const copied = `${uploads}/2026-03-09_14-05-07_${id}_1.MP4`;
    await act(async () => copy.resolve({ absolute_path: copied }));
    expect(nodeData()).toMatchObject({
      runState: "success",
      progress: 1,
      outputType: "video",
      fileName: "holiday.MP4",
      mimeType: "video/mp4",
      mediaUrl: copied,
      replicateUrl: copied,
    });
    expect(screen.getByTestId("video-thumb-preview")).toBeTruthy();
    expect(screen.queryByTestId("media-upload-progress")).toBeNull();
    // Not selected: no Replace button over the media.
    expect(screen.queryByRole("button", { name: "Replace" })).toBeNull();
    expect(headerLabel()).toBe("Video");
    expect(outputDot()).toContain("border-emerald-500");
  });

  it("a failed Replace keeps the earlier image, shown as an image, and records the error", async () => {
    bridge.dialog.push(async () => "/home/u/gone/song.mp3");
    bridge.copy.push(() => Promise.reject("Source file not found"));
    renderNodesOnGraph([mediaNode(withImage, true)]);
    await userEvent.click(screen.getByRole("button", { name: "Replace" }));

    await waitFor(() => expect(nodeData().runState).toBe("error"));
    expect(nodeData()).toMatchObject({
      errorMessage: "Source file not found",
      outputType: "image",
      fileName: "cat.png",
      mimeType: "image/png",
      mediaUrl: `${uploads}/cat.png`,
      replicateUrl: `${uploads}/cat.png`,
    });
    const image = nodeElement().querySelector("img")!;
    expect(image.getAttribute("src")).toBe(
      "asset://localhost/" + encodeURIComponent(`${uploads}/cat.png`),
    );
    expect(image.getAttribute("draggable")).toBe("false");
    expect(headerLabel()).toBe("Image");
    expect((screen.getByRole("button", { name: "Replace" }) as HTMLButtonElement).disabled).toBe(
      false,
    );
  });

  it("a copy that ends after a switch to the project's duplicate lands in its own project only", async () => {
    const copy = deferred<unknown>();
    bridge.dialog.push(async () => "/home/u/Pictures/dog.png");
    bridge.copy.push(() => copy.promise);
    renderNodesOnGraph([mediaNode(withImage, true)]);
    const stored = structuredClone(useWorkflowStore.getState().nodes);
    const record = (id: string) => ({
      id,
      name: id,
      createdAt: 1,
      lastModified: 1,
      nodes: stored,
      edges: [],
      viewport: { x: 0, y: 0, zoom: 1 },
    });
    useProjectStore.setState({ projects: [record("test"), record("copy")] });
    await userEvent.click(screen.getByRole("button", { name: "Replace" }));
    await screen.findByRole("button", { name: "Copying…" });

    act(() => useWorkflowStore.getState().loadWorkflow("copy", "Copy", stored, []));
    const duplicate = nodeData();
    await act(async () => copy.resolve({ absolute_path: `${uploads}/dog.png` }));
    expect(nodeData()).toBe(duplicate);
    const storedData = (id: string) =>
      useProjectStore.getState().projects.find((p) => p.id === id)!.nodes[0]!.data;
    expect(storedData("copy")).toEqual(stored[0]!.data);
    expect(storedData("test")).toMatchObject({
      runState: "success",
      fileName: "dog.png",
      mediaUrl: `${uploads}/dog.png`,
    });
    expect(useWorkflowStore.getState().abortControllers).toEqual({});
    expect(useWorkflowStore.getState().parkedAbortControllers).toEqual({});
  });

  it("a cancelled dialog leaves the node as it was", async () => {
    bridge.dialog.push(async () => null);
    renderNodesOnGraph([mediaNode(withImage, true)]);
    const before = nodeData();
    await userEvent.click(screen.getByRole("button", { name: "Replace" }));
    await waitFor(() => expect(bridge.calls).toHaveLength(1));
    expect(nodeData()).toBe(before);
  });

  it("resets media stored as a blob: URL", async () => {
    renderNodesOnGraph([
      mediaNode({ ...withImage, mediaUrl: "blob:vellarion://localhost/9", replicateUrl: "x" }),
    ]);
    await waitFor(() =>
      expect(nodeData()).toMatchObject({
        runState: "idle",
        progress: 0,
        mediaUrl: null,
        replicateUrl: null,
        fileName: "",
        mimeType: "",
        errorMessage: "Media must be re-uploaded",
      }),
    );
    expect(screen.getByRole("button", { name: "Upload" })).toBeTruthy();
  });

  it("an audio file gets its inline player, enabled once the media server's port is known", async () => {
    const path = `${uploads}/2026_node_1.mp3`;
    renderNodesOnGraph([
      mediaNode({ ...withImage, outputType: "audio", mediaUrl: path, replicateUrl: path }),
    ]);
    const play = screen.getByRole("button", { name: "Play" }) as HTMLButtonElement;
    expect(play.disabled).toBe(true);
    await waitFor(() => expect(play.disabled).toBe(false));
    expect(nodeElement().querySelector("audio")!.getAttribute("src")).toBe(
      "http://127.0.0.1:4711/" + encodeURIComponent(path),
    );
    expect(screen.getByText("2026_node_1.mp3")).toBeTruthy();
    expect(headerLabel()).toBe("Audio");
    expect(outputDot()).toContain("border-sky-500");
    fireEvent.play(nodeElement().querySelector("audio")!);
    expect(screen.getByRole("button", { name: "Pause" })).toBeTruthy();

    // Another file in its place: the element reloads and stops, without a pause event.
    const next = `${uploads}/2026_node_2.mp3`;
    const id = useWorkflowStore.getState().nodes[0]!.id;
    act(() => useWorkflowStore.getState().updateNode(id, { mediaUrl: next, replicateUrl: next }));
    await waitFor(() =>
      expect(nodeElement().querySelector("audio")!.getAttribute("src")).toBe(
        "http://127.0.0.1:4711/" + encodeURIComponent(next),
      ),
    );
    expect(screen.getByRole("button", { name: "Play" })).toBeTruthy();
    fireEvent.play(nodeElement().querySelector("audio")!);
    fireEvent.emptied(nodeElement().querySelector("audio")!);
    expect(screen.getByRole("button", { name: "Play" })).toBeTruthy();
  });

  it("opens a video full screen and says why when it cannot be played", async () => {
    const path = `${uploads}/clip.mp4`;
    renderNodesOnGraph([
      mediaNode({ ...withImage, outputType: "video", mediaUrl: path, replicateUrl: path }),
    ]);
    await userEvent.click(screen.getByRole("button", { name: "Fullscreen" }));
    const dialog = await screen.findByRole("dialog");
    const video = await waitFor(() => dialog.querySelector("video")!);
    expect(video.getAttribute("src")).toBe("http://127.0.0.1:4711/" + encodeURIComponent(path));
    Object.defineProperty(video, "error", { value: { code: 4, message: "no decoder" } });
    Object.defineProperty(video, "networkState", { value: 3 });
    fireEvent.error(video);
    expect(within(dialog).getByText("Video preview unavailable")).toBeTruthy();
    expect(within(dialog).getByText('code=4 message="no decoder" networkState=3')).toBeTruthy();
  });
});

it.each([
  [null, 0, 'code=? message="unknown" networkState=0'],
  [{ code: 2, message: "" }, 2, 'code=2 message="unknown" networkState=2'],
  [{ code: 3, message: "decode" }, 1, 'code=3 message="decode" networkState=1'],
])("the video error line of %j, network state %d", (error, state, line) => {
  expect(videoErrorDetail(error as MediaError | null, state)).toBe(line);
});
