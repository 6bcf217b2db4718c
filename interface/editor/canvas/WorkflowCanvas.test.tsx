import { act, createEvent, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useProjectStore } from "../projects/projectStore";
import { setUnreadProjectReader, useUnreadProjects } from "../projects/unreadProjects";
import type { ProjectRecord, WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { createCanvasNode } from "./nodeFactory";
import { VIEW_STORED_AFTER_MS } from "./useStoredView";
import { fakeBridge } from "../../testing/fakeBridge";
import { namesWithoutTheirText } from "../../testing/namesWithoutTheirText";
import { renderCanvasPage } from "../../testing/renderCanvasPage";
import { findNodeTitles } from "../../testing/renderOnGraph";

vi.mock("../../app/invoke", () => ({ invoke: fakeBridge.invoke }));

function project(id: string, name: string, nodes: WorkflowNode[]): ProjectRecord {
  return {
    id,
    name,
    createdAt: 1,
    lastModified: 2,
    nodes,
    edges: [],
    viewport: { x: 0, y: 0, zoom: 1 },
  };
}

const imageNode = {
  ...createCanvasNode("ImageNode", { x: 0, y: 0 }, 1, []),
  data: { ...createCanvasNode("ImageNode", { x: 0, y: 0 }, 1, []).data, title: "First image" },
};
const textNode = {
  ...createCanvasNode("TextNode", { x: 300, y: 0 }, 2, []),
  data: { ...createCanvasNode("TextNode", { x: 0, y: 0 }, 2, []).data, title: "Other text" },
};

const nodeIds = () => useWorkflowStore.getState().nodes.map((node) => node.id);

describe("the canvas page", () => {
  beforeEach(() => {
    localStorage.clear();
    useWorkflowStore.getState().loadWorkflow("none", "Untitled Workflow", [], []);
    useProjectStore.setState({
      projects: [project("p1", "Plan", [imageNode]), project("p2", "Other", [textNode])],
      activeProjectId: "p1",
    });
  });

  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  test("without an active project it sends the user home", async () => {
    useProjectStore.setState({ activeProjectId: null });
    renderCanvasPage();
    expect(await screen.findByText("home page")).toBeTruthy();
  });

  test("opens an active project listed at start once its record is read, not sending the user home", async () => {
    // Listed, its record still to come.
    useProjectStore.setState({
      projects: [project("p2", "Other", [textNode])],
      activeProjectId: "p1",
    });
    useUnreadProjects.setState({
      summaries: [{ id: "p1", name: "Plan", createdAt: 1, lastModified: 2, nodeCount: 1 }],
    });
    let deliver!: () => void;
    const reader = vi.fn(
      () =>
        new Promise<void>((resolve) => {
          deliver = () => {
            useUnreadProjects.setState({ summaries: [] });
            useProjectStore.setState({
              projects: [project("p1", "Plan", [imageNode]), project("p2", "Other", [textNode])],
            });
            resolve();
          };
        }),
    );
    setUnreadProjectReader(reader);
    try {
      renderCanvasPage();
      await waitFor(() => expect(reader).toHaveBeenCalledWith("p1"));
      expect(screen.queryByText("home page")).toBeNull();
      act(() => deliver());
      expect(await findNodeTitles("First image")).toBeTruthy();
      expect(useWorkflowStore.getState().id).toBe("p1");
      expect(screen.queryByText("home page")).toBeNull();
    } finally {
      setUnreadProjectReader(null);
      useUnreadProjects.setState({ summaries: [] });
    }
  });

  test("opens the active project and shows its nodes, name and save state", async () => {
    renderCanvasPage();
    expect(await findNodeTitles("First image")).toBeTruthy();
    expect(useWorkflowStore.getState().id).toBe("p1");
    expect(screen.getByTitle("Click to rename").textContent).toBe("Plan");
    expect(screen.queryByTitle("Update available")).toBeNull();
  });

  // The parameters' own controls are the parameters panel's tests'.
  test("no control's name leaves out the text it shows, on any node or in the chrome", async () => {
    const kinds = ["ImageNode", "VideoNode", "TextNode", "AudioNode", "MediaUploadNode"] as const;
    const nodes = kinds.map((kind, i) => ({
      ...createCanvasNode(kind, { x: i * 320, y: 0 }, 10 + i, []),
      selected: true,
    }));
    useProjectStore.setState({ projects: [project("p1", "Plan", nodes)] });
    const user = userEvent.setup();
    renderCanvasPage();
    await findNodeTitles("Image");
    await screen.findByRole("region", { name: "Parameters" });
    await user.click(screen.getByTitle("Add Node"));
    expect(namesWithoutTheirText(document.body)).toEqual([]);
  });

  test("a node saved while it was running opens idle, with a run button to press", async () => {
    const running = {
      ...imageNode,
      data: { ...imageNode.data, runState: "running", progress: 0.5 },
    };
    useProjectStore.setState({ projects: [project("p1", "Plan", [running as WorkflowNode])] });
    renderCanvasPage();
    expect(await findNodeTitles("First image")).toBeTruthy();
    expect(useWorkflowStore.getState().nodes[0]!.data).toMatchObject({
      runState: "idle",
      progress: 0,
      errorMessage: null,
    });
    const runButton = document.querySelector<HTMLButtonElement>(
      ".react-flow__node button[title='Run']",
    );
    expect(runButton).not.toBeNull();
    expect(document.querySelector(".react-flow__node button[title='Stop']")).toBeNull();
  });

  test("a node whose run went on while the project was closed opens running, and its Stop stops it", async () => {
    const running = {
      ...imageNode,
      data: { ...imageNode.data, runState: "running", progress: 0.5 },
    };
    useProjectStore.setState({ projects: [project("p1", "Plan", [running as WorkflowNode])] });
    const workflow = useWorkflowStore.getState();
    workflow.loadWorkflow("p1", "Plan", [running as WorkflowNode], []);
    const run = useWorkflowStore.getState().beginNodeRun(imageNode.id);
    useWorkflowStore.getState().loadWorkflow("none", "Untitled Workflow", [], []);

    renderCanvasPage();
    expect(await findNodeTitles("First image")).toBeTruthy();
    expect(useWorkflowStore.getState().nodes[0]!.data).toMatchObject({
      runState: "running",
      progress: 0.5,
    });
    const stop = document.querySelector<HTMLButtonElement>(
      ".react-flow__node button[title='Stop']",
    );
    expect(stop).not.toBeNull();
    await userEvent.click(stop!);
    expect(run.controller.signal.aborted).toBe(true);
    expect(useWorkflowStore.getState().nodes[0]!.data).toMatchObject({
      runState: "idle",
      errorMessage: "Cancelled by user",
    });
  });

  test("single-key shortcuts add nodes, with undo and redo, but not while typing or in a dialog", async () => {
    renderCanvasPage();
    await findNodeTitles("First image");
    fireEvent.keyDown(window, { key: "i", code: "KeyI" });
    expect(nodeIds()).toHaveLength(2);
    expect(useWorkflowStore.getState().nodes[1]!.type).toBe("ImageNode");

    fireEvent.keyDown(window, { key: "z", code: "KeyZ", ctrlKey: true });
    expect(nodeIds()).toEqual([imageNode.id]);
    fireEvent.keyDown(window, { key: "Z", code: "KeyZ", ctrlKey: true, shiftKey: true });
    expect(nodeIds()).toHaveLength(2);

    const field = document.createElement("input");
    document.body.append(field);
    fireEvent.keyDown(field, { key: "t", code: "KeyT" });
    field.remove();
    const dialog = document.createElement("div");
    dialog.setAttribute("role", "dialog");
    document.body.append(dialog);
    fireEvent.keyDown(window, { key: "t", code: "KeyT" });
    fireEvent.keyDown(window, { key: "z", code: "KeyZ", ctrlKey: true });
    dialog.remove();
    expect(nodeIds()).toHaveLength(2);
  });

  test("Cmd/Ctrl+D with nothing selected is an undo step that forgets the redo side; with a selection it copies", async () => {
    renderCanvasPage();
    await findNodeTitles("First image");
    fireEvent.keyDown(window, { key: "u", code: "KeyU" });
    fireEvent.keyDown(window, { key: "z", code: "KeyZ", ctrlKey: true });
    expect(nodeIds()).toEqual([imageNode.id]);
    fireEvent.keyDown(window, { key: "d", code: "KeyD", metaKey: true });
    fireEvent.keyDown(window, { key: "y", code: "KeyY", ctrlKey: true });
    expect(nodeIds()).toEqual([imageNode.id]);

    fireEvent.keyDown(window, { key: "a", code: "KeyA", ctrlKey: true });
    expect(useWorkflowStore.getState().nodes.every((node) => node.selected)).toBe(true);
    expect(fireEvent.keyDown(window, { key: "d", code: "KeyD", ctrlKey: true })).toBe(false);
    const [original, copy] = useWorkflowStore.getState().nodes;
    expect(original).toMatchObject({ id: imageNode.id, selected: false });
    expect(copy).toMatchObject({ type: "ImageNode", selected: true, position: { x: 40, y: 40 } });
    expect(copy!.id).toMatch(/^ImageNode-\d+-[0-9a-z]{4}$/);
  });

  test("a press on a node or, in pan mode, on the background closes the add-node panel", async () => {
    const user = userEvent.setup();
    renderCanvasPage();
    await findNodeTitles("First image");
    const panel = () => screen.queryByRole("region", { name: "Add node" });
    const node = () => document.querySelector<HTMLElement>(".react-flow__node")!;
    const background = () => document.querySelector<HTMLElement>(".react-flow__pane")!;
    const openPanel = async () => {
      await user.click(screen.getByTitle("Add Node"));
      expect(panel()).not.toBeNull();
      await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    };
    // A mouse press as the graph canvas's drag handlers expect it: they
    // read the event's window, which this jsdom cannot set through an init.
    const press = (target: HTMLElement) => {
      const at = { bubbles: true, cancelable: true, button: 0, clientX: 5, clientY: 5 };
      for (const type of ["pointerdown", "mousedown", "pointerup", "mouseup"]) {
        // (jsdom has no PointerEvent.)
        const event = new MouseEvent(type, at);
        Object.defineProperty(event, "view", { value: window });
        fireEvent(target, event);
      }
    };

    await openPanel();
    press(node());
    expect(panel()).toBeNull();

    await user.click(screen.getByTitle("Pan (Hold Space)"));
    for (const target of [node, background]) {
      await openPanel();
      press(target());
      expect(panel()).toBeNull();
    }
  });

  test("with the gallery open, one Escape closes the add-node panel opened over it, the next the gallery", async () => {
    const user = userEvent.setup();
    renderCanvasPage();
    await findNodeTitles("First image");
    const gallery = () => screen.getByLabelText("Gallery", { selector: "aside" });
    const panel = () => screen.queryByRole("region", { name: "Add node" });
    await user.click(screen.getByTitle("Gallery"));
    expect(gallery().dataset.open).toBe("true");
    await user.click(screen.getByTitle("Add Node"));
    expect(panel()).not.toBeNull();

    await user.keyboard("{Escape}");
    expect(panel()).toBeNull();
    expect(gallery().dataset.open).toBe("true");
    await user.keyboard("{Escape}");
    expect(gallery().dataset.open).toBe("false");
  });

  test("Backspace deletes the selection, except while a dialog is open", async () => {
    useProjectStore.setState({
      projects: [project("p1", "Plan", [{ ...imageNode, selected: true }])],
    });
    renderCanvasPage();
    // The node's own title; the parameters panel names the selected node too.
    await findNodeTitles("First image");
    const dialog = document.createElement("div");
    dialog.setAttribute("data-slot", "dialog-overlay");
    document.body.append(dialog);
    fireEvent.keyDown(document.body, { key: "Backspace", code: "Backspace" });
    await act(async () => {});
    expect(nodeIds()).toEqual([imageNode.id]);
    dialog.remove();
    fireEvent.keyDown(document.body, { key: "Backspace", code: "Backspace" });
    fireEvent.keyUp(document.body, { key: "Backspace", code: "Backspace" });
    await waitFor(() => expect(nodeIds()).toEqual([]));
  });

  // The canvas with the image node showing an output, and that node's element.
  async function openWithShownImage() {
    const shown = {
      ...imageNode,
      // jsdom measures nothing; a node without a size stays hidden.
      measured: { width: 280, height: 300 },
      data: { ...imageNode.data, lastOutputUrl: "/o/a.png" },
    };
    useProjectStore.setState({ projects: [project("p1", "Plan", [shown, textNode])] });
    renderCanvasPage();
    await findNodeTitles("First image");
    return document.querySelector<HTMLElement>(`.react-flow__node[data-id="${imageNode.id}"]`)!;
  }

  test("with the image viewer open over the selected node, keys change nothing; after Escape, Delete removes it", async () => {
    const user = userEvent.setup();
    const node = await openWithShownImage();
    // A step to undo.
    fireEvent.keyDown(window, { key: "v", code: "KeyV" });
    const before = nodeIds();

    // The node's "Fullscreen" button selects the node as it opens the viewer.
    await user.click(within(node).getByRole("button", { name: "Fullscreen" }));
    const selected = () => useWorkflowStore.getState().nodes.filter((n) => n.selected);
    expect(selected().map((n) => n.id)).toEqual([imageNode.id]);
    const viewer = screen.getByRole("dialog");
    expect(viewer.contains(document.activeElement)).toBe(true);
    await user.keyboard("{Delete}{Backspace}i{Control>}z{/Control}");
    await act(async () => {});
    expect(nodeIds()).toEqual(before);
    expect(selected().map((n) => n.id)).toEqual([imageNode.id]);
    expect(viewer.isConnected).toBe(true);

    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(node.contains(document.activeElement)).toBe(true));
    await user.keyboard("{Delete}");
    await waitFor(() => expect(nodeIds()).toEqual(before.filter((id) => id !== imageNode.id)));
  });

  test("with a node's menu open over the selected node, Delete and a node letter change nothing", async () => {
    const user = userEvent.setup();
    const node = await openWithShownImage();
    const before = nodeIds();
    fireEvent.click(node);
    expect(useWorkflowStore.getState().nodes.find((n) => n.selected)?.id).toBe(imageNode.id);

    fireEvent.contextMenu(node.querySelector("img")!);
    const menu = await screen.findByRole("menu");
    await user.keyboard("{Delete}{Backspace}i");
    await act(async () => {});
    expect(nodeIds()).toEqual(before);

    await user.keyboard("{Escape}");
    await waitFor(() => expect(menu.isConnected).toBe(false));
    fireEvent.click(node);
    await user.keyboard("{Delete}");
    await waitFor(() => expect(nodeIds()).toEqual(before.filter((id) => id !== imageNode.id)));
  });

  test("switching project from the header saves the open one and leaves nothing to undo into the next", async () => {
    const user = userEvent.setup();
    renderCanvasPage();
    await findNodeTitles("First image");
    fireEvent.keyDown(window, { key: "v", code: "KeyV" });
    expect(nodeIds()).toHaveLength(2);

    await user.click(screen.getByLabelText("Project menu"));
    await user.click(await screen.findByText("Other"));
    expect(useWorkflowStore.getState().id).toBe("p2");
    expect(useProjectStore.getState().activeProjectId).toBe("p2");
    expect(useProjectStore.getState().projects.find((p) => p.id === "p1")!.nodes).toHaveLength(2);

    fireEvent.keyDown(window, { key: "z", code: "KeyZ", ctrlKey: true });
    expect(nodeIds()).toEqual([textNode.id]);
  });

  test("a file from the desktop never replaces the page; a gallery card becomes a media-upload node", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    // The media server: it serves the one saved file and refuses any other path.
    const saved = "/home/u/Documents/Vellarion/Outputs/2026/clip.mov";
    fakeBridge.reset();
    fakeBridge.on("get_media_server_port", () => 50123);
    const served: string[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(async (url: string, init?: RequestInit) => {
        const path = decodeURIComponent(new URL(url).pathname.slice(1));
        served.push(`${init?.method} ${path}`);
        return path === saved
          ? new Response(null, { status: 200, headers: { "Content-Length": "9" } })
          : new Response(null, { status: 404 });
      }),
    );
    renderCanvasPage();
    await findNodeTitles("First image");
    const pane = document.querySelector(".react-flow__pane")!;

    const files = { types: ["Files"], files: [], getData: () => "", dropEffect: "none" };
    expect(fireEvent.dragOver(pane, { dataTransfer: files })).toBe(false);
    expect(fireEvent.drop(pane, { dataTransfer: files })).toBe(false);
    expect(fireEvent.dragOver(document.body, { dataTransfer: files })).toBe(false);
    expect(fireEvent.drop(document.body, { dataTransfer: files })).toBe(false);
    expect(nodeIds()).toHaveLength(1);

    const dropCard = (filePath: string) => {
      const card = JSON.stringify({ id: "g1", filePath, mediaType: "video" });
      const gallery = {
        types: ["application/vellarion-generation", "text/plain"],
        getData: (type: string) => (type === "application/vellarion-generation" ? card : ""),
        dropEffect: "none",
      };
      // jsdom has no DragEvent, so the drop point is set by hand.
      const drop = createEvent.drop(pane, { dataTransfer: gallery });
      Object.defineProperties(drop, { clientX: { value: 40 }, clientY: { value: 30 } });
      return fireEvent(pane, drop);
    };

    expect(dropCard(saved)).toBe(false);
    expect(log).toHaveBeenCalledWith("[gallery-drop] Received drop:", {
      id: "g1",
      mediaType: "video",
      filePath: saved,
    });
    await waitFor(() => expect(nodeIds()).toHaveLength(2));
    const added = useWorkflowStore.getState().nodes[1]!;
    expect(added.type).toBe("MediaUploadNode");
    expect(Number.isFinite(added.position.x) && Number.isFinite(added.position.y)).toBe(true);
    expect(added.data).toMatchObject({
      outputType: "video",
      fileName: "clip.mov",
      mimeType: "video/quicktime",
      mediaUrl: saved,
    });

    // A payload made up by another program, naming a file elsewhere, places nothing.
    const elsewhere = "/home/u/Documents/../private/clip.mov";
    expect(dropCard(elsewhere)).toBe(false);
    await waitFor(() =>
      expect(warn).toHaveBeenCalledWith(
        "[gallery-drop] Refused a file outside Documents:",
        elsewhere,
      ),
    );
    expect(served).toEqual([`HEAD ${saved}`, `HEAD ${elsewhere}`]);
    expect(nodeIds()).toHaveLength(2);
  });

  test("the wheel with Ctrl zooms the view and marks the workflow unsaved", async () => {
    renderCanvasPage();
    await findNodeTitles("First image");
    const pane = document.querySelector(".react-flow__pane")!;
    expect(fireEvent.wheel(pane, { deltaY: -100, ctrlKey: true })).toBe(false);
    await waitFor(() => expect(useWorkflowStore.getState().viewport.zoom).toBeCloseTo(1.1));
    expect(screen.getByText("Unsaved")).toBeTruthy();

    // A part of a node marked "nowheel" keeps its own scrolling.
    const scroller = document.createElement("div");
    scroller.className = "nowheel";
    document.querySelector(".react-flow__viewport")!.append(scroller);
    expect(fireEvent.wheel(scroller, { deltaY: 40 })).toBe(true);
    expect(useWorkflowStore.getState().viewport).toMatchObject({ y: 0 });
  });

  // The time out that stores the view is a fake one, so that a busy machine
  // cannot let it pass before the checks of what waits.
  const shownView = () =>
    document.querySelector<HTMLElement>(".react-flow__viewport")!.style.transform;
  const storedView = () => useWorkflowStore.getState().viewport;
  const wheelStep = async () => {
    const before = shownView();
    fireEvent.wheel(document.querySelector(".react-flow__pane")!, { deltaY: 10 });
    for (let frame = 0; frame < 100 && shownView() === before; frame++) {
      await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    }
    expect(shownView()).not.toBe(before);
    // The graph canvas reports the end of the change from a time out of no delay.
    act(() => vi.advanceTimersByTime(0));
  };

  test("the wheel's view is stored once the wheel stops, or when the page is hidden", async () => {
    renderCanvasPage();
    await findNodeTitles("First image");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      await wheelStep();
      act(() => vi.advanceTimersByTime(VIEW_STORED_AFTER_MS - 1));
      await wheelStep();
      // Shown at once and marked unsaved, stored only once the steps stop.
      expect(screen.getByText("Unsaved")).toBeTruthy();
      act(() => vi.advanceTimersByTime(VIEW_STORED_AFTER_MS - 1));
      expect(storedView()).toMatchObject({ y: 0 });
      act(() => vi.advanceTimersByTime(1));
      expect(storedView()).toMatchObject({ y: -20 });

      // A view still waiting is stored as the page goes, by the save it makes.
      await wheelStep();
      expect(storedView()).toMatchObject({ y: -20 });
      act(() => void window.dispatchEvent(new Event("pagehide")));
      expect(storedView()).toMatchObject({ y: -30 });
      const saved = useProjectStore.getState().projects.find((p) => p.id === "p1");
      expect(saved?.viewport).toMatchObject({ y: -30 });
    } finally {
      vi.useRealTimers();
    }
  });

  test("a wheel's view not stored yet is saved with its workflow at a switch, and never reaches the next", async () => {
    const otherView = { x: 7, y: 8, zoom: 0.5 };
    useProjectStore.setState({
      projects: [
        project("p1", "Plan", [imageNode]),
        { ...project("p2", "Other", []), viewport: otherView },
      ],
    });
    renderCanvasPage();
    await findNodeTitles("First image");
    await userEvent.setup().click(screen.getByLabelText("Project menu"));
    const other = await screen.findByText("Other");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      await wheelStep();
      expect(storedView()).toMatchObject({ y: 0 });
      fireEvent.click(other);
      const saved = useProjectStore.getState().projects.find((p) => p.id === "p1");
      expect(saved?.viewport).toMatchObject({ y: -10 });
      act(() => vi.advanceTimersByTime(VIEW_STORED_AFTER_MS));
    } finally {
      vi.useRealTimers();
    }
    await waitFor(() => expect(shownView()).toMatch(/^translate\(7px, ?8px\) scale\(0\.5\)$/));
    expect(useWorkflowStore.getState().id).toBe("p2");
    expect(storedView()).toEqual(otherView);
  });

  test("the zoom field shows the zoom of the workflow opened, and of one switched to", async () => {
    const at = (record: ProjectRecord, zoom: number) => ({
      ...record,
      viewport: { x: 10, y: 20, zoom },
    });
    useProjectStore.setState({
      projects: [at(project("p1", "Plan", []), 0.5), at(project("p2", "Other", []), 1.5)],
    });
    const user = userEvent.setup();
    renderCanvasPage();
    const field = await screen.findByRole<HTMLInputElement>("spinbutton", { name: "Zoom" });
    await waitFor(() => expect(field.value).toBe("50"));

    await user.click(screen.getByLabelText("Project menu"));
    await user.click(await screen.findByText("Other"));
    await waitFor(() => expect(field.value).toBe("150"));
  });

  test("wheel steps between two frames are applied together, as one view", async () => {
    renderCanvasPage();
    await findNodeTitles("First image");
    const pane = document.querySelector(".react-flow__pane")!;
    const views: unknown[] = [];
    const unsubscribe = useWorkflowStore.subscribe((state, previous) => {
      if (state.viewport !== previous.viewport) views.push(state.viewport);
    });
    fireEvent.wheel(pane, { deltaY: -100, ctrlKey: true, clientX: 0, clientY: 0 });
    fireEvent.wheel(pane, { deltaY: -100, ctrlKey: true, clientX: 0, clientY: 0 });
    fireEvent.wheel(pane, { deltaY: 30, clientX: 0, clientY: 0 });
    await waitFor(() => expect(views).toHaveLength(1));
    unsubscribe();
    expect(views[0]).toMatchObject({ x: 0, y: -30, zoom: expect.closeTo(1.21) });
    const transform = document.querySelector<HTMLElement>(".react-flow__viewport")!.style.transform;
    expect(transform).toMatch(/^translate\(0px, ?-30px\) scale\(1\.21\d*\)$/);
  });

  test("the update pill opens the update dialog", async () => {
    const openUpdateModal = vi.fn();
    renderCanvasPage({ isUpdateAvailable: true, openUpdateModal });
    await findNodeTitles("First image");
    fireEvent.click(screen.getByTitle("Update available"));
    expect(openUpdateModal).toHaveBeenCalledTimes(1);
  });
});
