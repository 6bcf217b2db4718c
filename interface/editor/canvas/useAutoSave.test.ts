import { NodeChangeset } from "@xyflow/react";
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installBeforeQuit } from "../../app/beforeQuit";
import { deferred } from "../../testing/fakeBridge";
import type { WriteOutcome } from "../projects/projectPersistence";
import { whenProjectStored } from "../projects/projectStorage";
import { useProjectStore } from "../projects/projectStore";
import type { ProjectRecord, WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { useAutoSave } from "./useAutoSave";
import { useCanvasHistory } from "./useCanvasHistory";
import { useGraphChanges } from "./useGraphChanges";

vi.mock("../projects/projectStorage", () => ({ whenProjectStored: vi.fn() }));
const stored = vi.mocked(whenProjectStored);

/** Lets the outcome of the stores' writes arrive. */
const settle = () => act(async () => {});

function node(id: string, x = 0): WorkflowNode {
  return { id, type: "TextNode", position: { x, y: 0 }, data: { kind: "TextNode" } };
}

const record: ProjectRecord = {
  id: "p1",
  name: "Plan",
  createdAt: 1000,
  lastModified: 2000,
  nodes: [node("a")],
  edges: [],
  viewport: { x: 0, y: 0, zoom: 1 },
};

function savedRecord(id = "p1") {
  return useProjectStore.getState().projects.find((p) => p.id === id);
}

function moveNode(x: number) {
  useWorkflowStore
    .getState()
    .setNodes((nodes) => nodes.map((n) => ({ ...n, position: { x, y: 0 } })));
}

describe("save status and auto-save", () => {
  const upsertProject = useProjectStore.getState().upsertProject;
  let upserts: ReturnType<typeof vi.fn<typeof upsertProject>>;

  beforeEach(() => {
    // The previous test's canvas leaves (and saves) before this one's state is set.
    cleanup();
    vi.useFakeTimers();
    vi.setSystemTime(50_000);
    localStorage.clear();
    useProjectStore.setState({ projects: [record], activeProjectId: "p1" });
    useWorkflowStore.getState().loadWorkflow("p1", "Plan", record.nodes, [], record.viewport);
    upserts = vi.fn(upsertProject);
    useProjectStore.setState({ upsertProject: upserts });
    stored.mockReset();
    stored.mockResolvedValue({ ok: true });
  });

  afterEach(() => {
    cleanup();
    useProjectStore.setState({ upsertProject });
    vi.useRealTimers();
  });

  test("ten edits 100 ms apart give one save, 600 ms after the last", async () => {
    const { result } = renderHook(() => useAutoSave());
    expect(result.current.status).toBe("saved");
    for (let i = 1; i <= 10; i += 1) {
      act(() => moveNode(i));
      expect(result.current.status).toBe("dirty");
      act(() => vi.advanceTimersByTime(100));
    }
    act(() => vi.advanceTimersByTime(499));
    expect(upserts).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(upserts).toHaveBeenCalledTimes(1);
    expect(result.current.status).toBe("saving");
    await settle();
    expect(stored).toHaveBeenCalledWith("p1");
    expect(result.current.status).toBe("saved");
    expect(savedRecord()).toMatchObject({
      id: "p1",
      name: "Plan",
      createdAt: 1000,
      lastModified: Date.now(),
      nodes: [{ id: "a", position: { x: 10, y: 0 } }],
    });
  });

  test("a rename in between keeps the new name in the saved record", () => {
    renderHook(() => useAutoSave());
    act(() => useProjectStore.getState().renameProject("p1", "Renamed"));
    act(() => moveNode(7));
    act(() => vi.advanceTimersByTime(600));
    expect(savedRecord()).toMatchObject({ name: "Renamed", nodes: [{ position: { x: 7, y: 0 } }] });
  });

  test("changes made while a load settles are no edits", () => {
    const { result } = renderHook(() => useAutoSave());
    act(() =>
      result.current.runLoad(() =>
        useWorkflowStore.getState().loadWorkflow("p1", "Plan", [node("b")], []),
      ),
    );
    expect(result.current.status).toBe("saved");
    act(() => vi.advanceTimersByTime(0));
    act(() => moveNode(3));
    expect(result.current.status).toBe("dirty");
  });

  test("the canvas measuring its nodes is no edit and does not hold off the save of one", async () => {
    const { result } = renderHook(() => {
      const autoSave = useAutoSave();
      return { autoSave, changes: useGraphChanges(useCanvasHistory(), autoSave) };
    });
    let height = 100;
    // As the canvas draws the nodes ahead of the view: a batch every frame or so.
    const measure = () =>
      act(() =>
        result.current.changes.onNodesChange(
          new NodeChangeset([
            { id: "a", type: "dimensions", dimensions: { width: 280, height: ++height } },
          ]),
        ),
      );
    measure();
    act(() => vi.advanceTimersByTime(5000));
    expect(result.current.autoSave.status).toBe("saved");
    expect(upserts).not.toHaveBeenCalled();

    act(() => moveNode(8));
    for (let frame = 0; frame < 30 && upserts.mock.calls.length === 0; frame += 1) {
      measure();
      act(() => vi.advanceTimersByTime(50));
    }
    // Saved while the measurements kept coming, 600 ms after the edit.
    expect(upserts).toHaveBeenCalledTimes(1);
    expect(Date.now()).toBe(50_000 + 5000 + 600);
    expect(savedRecord()?.nodes[0]).toMatchObject({ position: { x: 8, y: 0 } });
    await settle();
    measure();
    expect(result.current.autoSave.status).toBe("saved");
    // The sizes measured meanwhile go along with the next save.
    act(() => moveNode(9));
    act(() => vi.advanceTimersByTime(600));
    expect(savedRecord()?.nodes[0]).toMatchObject({ measured: { height } });
  });

  test("a workflow without a record is not auto-saved, nor on leaving", () => {
    useProjectStore.setState({ projects: [] });
    const { result, unmount } = renderHook(() => useAutoSave());
    act(() => moveNode(4));
    act(() => vi.advanceTimersByTime(5000));
    unmount();
    expect(upserts).not.toHaveBeenCalled();
    expect(result.current.status).toBe("dirty");
  });

  test("saveNow with createRecord writes even a workflow without a record", () => {
    useProjectStore.setState({ projects: [] });
    const { result } = renderHook(() => useAutoSave());
    act(() => void result.current.saveNow({ createRecord: true }));
    expect(savedRecord()).toMatchObject({ id: "p1", name: "Plan", createdAt: Date.now() });
  });

  test("leaving the canvas drops the timer and saves once, at once", () => {
    const { unmount } = renderHook(() => useAutoSave());
    act(() => moveNode(9));
    unmount();
    expect(upserts).toHaveBeenCalledTimes(1);
    expect(savedRecord()?.nodes[0]?.position.x).toBe(9);
    act(() => vi.advanceTimersByTime(1000));
    expect(upserts).toHaveBeenCalledTimes(1);
  });

  test.each([
    ["the page is hidden", () => window.dispatchEvent(new Event("pagehide"))],
    ["the window is about to close", () => window.dispatchEvent(new Event("beforeunload"))],
    [
      "the page is no longer visible",
      () => {
        Object.defineProperty(document, "visibilityState", { configurable: true, value: "hidden" });
        document.dispatchEvent(new Event("visibilitychange"));
        Object.defineProperty(document, "visibilityState", {
          configurable: true,
          value: "visible",
        });
      },
    ],
  ])("edits of the last moments are saved when %s", async (_name, leave) => {
    const { result } = renderHook(() => useAutoSave());
    act(() => moveNode(11));
    act(() => leave());
    expect(upserts).toHaveBeenCalledTimes(1);
    expect(savedRecord()?.nodes[0]?.position.x).toBe(11);
    await settle();
    expect(result.current.status).toBe("saved");
  });

  test("an app about to quit saves the pending edit at once and answers once it is written", async () => {
    const written = deferred<void>();
    installBeforeQuit(() => written.promise);
    const { unmount } = renderHook(() => useAutoSave());
    act(() => moveNode(13));
    let answered = false;
    let quitting!: Promise<void>;
    act(() => {
      quitting = window.__vellarionBeforeQuit!().then(() => {
        answered = true;
      });
    });
    expect(upserts).toHaveBeenCalledTimes(1);
    expect(savedRecord()?.nodes[0]?.position.x).toBe(13);
    await settle();
    expect(answered).toBe(false);
    written.resolve();
    await act(() => quitting);
    expect(answered).toBe(true);

    // A canvas that was left is not asked any more.
    unmount();
    const saves = upserts.mock.calls.length;
    await act(() => window.__vellarionBeforeQuit!());
    expect(upserts).toHaveBeenCalledTimes(saves);
    delete window.__vellarionBeforeQuit;
  });

  test("a page hidden with nothing pending writes nothing", () => {
    renderHook(() => useAutoSave());
    act(() => void window.dispatchEvent(new Event("pagehide")));
    expect(upserts).not.toHaveBeenCalled();
  });

  test.each<[string, WriteOutcome, string]>([
    ["stored", { ok: true }, "saved"],
    [
      "not stored",
      { ok: false, error: "Failed to save /p.json: No space left on device" },
      "failed",
    ],
  ])("a save shows saving until its record is %s, then %s", async (_case, outcome, status) => {
    const write = deferred<WriteOutcome>();
    stored.mockReturnValue(write.promise);
    const { result } = renderHook(() => useAutoSave());
    act(() => moveNode(5));
    act(() => vi.advanceTimersByTime(600));
    await settle();
    expect(result.current.status).toBe("saving");
    write.resolve(outcome);
    await settle();
    expect(result.current.status).toBe(status);
    expect(savedRecord()?.nodes[0]?.position.x).toBe(5);
  });

  test("an edit while saving is not shown as saved, and is saved in its turn", async () => {
    const write = deferred<WriteOutcome>();
    stored.mockReturnValueOnce(write.promise);
    const { result } = renderHook(() => useAutoSave());
    act(() => moveNode(1));
    act(() => vi.advanceTimersByTime(600));
    act(() => moveNode(2));
    expect(result.current.status).toBe("dirty");
    write.resolve({ ok: true });
    await settle();
    expect(result.current.status).toBe("dirty");
    act(() => vi.advanceTimersByTime(600));
    await settle();
    expect(upserts).toHaveBeenCalledTimes(2);
    expect(result.current.status).toBe("saved");
    expect(savedRecord()?.nodes[0]?.position.x).toBe(2);
  });

  test("after a failed save the next change saves again", async () => {
    stored.mockResolvedValueOnce({ ok: false, error: "Failed to save /p.json: Is a directory" });
    const { result } = renderHook(() => useAutoSave());
    act(() => moveNode(1));
    act(() => vi.advanceTimersByTime(600));
    await settle();
    expect(result.current.status).toBe("failed");
    act(() => vi.advanceTimersByTime(5000));
    expect(upserts).toHaveBeenCalledTimes(1);

    act(() => moveNode(2));
    expect(result.current.status).toBe("dirty");
    act(() => vi.advanceTimersByTime(600));
    await settle();
    expect(upserts).toHaveBeenCalledTimes(2);
    expect(result.current.status).toBe("saved");
  });

  test("the late outcome of a save before a switch leaves the workflow opened since alone", async () => {
    const write = deferred<WriteOutcome>();
    stored.mockReturnValueOnce(write.promise);
    const { result } = renderHook(() => useAutoSave());
    act(() => void result.current.saveNow({ createRecord: true }));
    act(() => result.current.markSaved());
    write.resolve({ ok: false, error: "Failed" });
    await settle();
    expect(result.current.status).toBe("saved");
  });

  test("a page hidden after a failed save tries the save again", async () => {
    stored.mockResolvedValueOnce({ ok: false, error: "Failed" });
    const { result } = renderHook(() => useAutoSave());
    act(() => moveNode(1));
    act(() => vi.advanceTimersByTime(600));
    await settle();
    expect(result.current.status).toBe("failed");
    act(() => void window.dispatchEvent(new Event("pagehide")));
    expect(upserts).toHaveBeenCalledTimes(2);
    await settle();
    expect(result.current.status).toBe("saved");
  });

  test("a workflow opened whose last save could not be stored is shown as not saved", async () => {
    stored.mockResolvedValue({ ok: false, error: "Failed to save /p.json: Is a directory" });
    const { result } = renderHook(() => useAutoSave());
    act(() => result.current.markSaved());
    expect(result.current.status).toBe("saved");
    await settle();
    expect(stored).toHaveBeenCalledWith("p1");
    expect(result.current.status).toBe("failed");
  });
});
