import { expect, test } from "vitest";
import type { WorkflowEdge, WorkflowNode } from "../types";
import { withInterruptedRunsSettled, withPulsesSettled } from "./interruptedRuns";

const node = (id: string, data: Record<string, unknown>): WorkflowNode =>
  ({ id, position: { x: 0, y: 0 }, data: { kind: "ImageNode", ...data } }) as WorkflowNode;

const noRuns = () => false;

test("a node saved while running, its run going nowhere in this page (a copy), opens idle, without progress, error or job record; the others as they were", () => {
  const done = node("done", { runState: "success", progress: 1, lastOutputUrl: "/o.png" });
  const failed = node("failed", { runState: "error", errorMessage: "boom", progress: 0.5 });
  const running = node("running", {
    runState: "running",
    progress: 0.5,
    errorMessage: null,
    inputs: { prompt: "p" },
    falJob: { projectId: "original", nodeId: "running", endpoint: "fal-ai/x", requestId: "r" },
  });
  const copying = node("copying", {
    kind: "MediaUploadNode",
    runState: "running",
    mediaUrl: "/u/a.png",
  });
  const opened = withInterruptedRunsSettled([done, running, failed, copying], noRuns);
  expect(opened[0]).toBe(done);
  expect(opened[2]).toBe(failed);
  expect(opened[1]!.data).toEqual({
    kind: "ImageNode",
    runState: "idle",
    progress: 0,
    errorMessage: null,
    inputs: { prompt: "p" },
  });
  expect(opened[3]!.data).toMatchObject({
    kind: "MediaUploadNode",
    runState: "idle",
    mediaUrl: "/u/a.png",
  });
  expect(running.data.runState).toBe("running");
});

test("a node whose run is still going in this page keeps running, with its progress", () => {
  const live = node("live", { runState: "running", progress: 0.5 });
  const gone = node("gone", { runState: "running", progress: 0.5 });
  const opened = withInterruptedRunsSettled([live, gone], (id) => id === "live");
  expect(opened[0]).toBe(live);
  expect(opened[1]!.data).toMatchObject({ runState: "idle", progress: 0 });
});

test("a workflow with no running node is handed back as it is", () => {
  const nodes = [node("a", { runState: "idle" })];
  expect(withInterruptedRunsSettled(nodes, noRuns)).toBe(nodes);
});

test("a glow saved with the workflow opens off; edges without one are handed back as they are", () => {
  const edge = (id: string, data: WorkflowEdge["data"]): WorkflowEdge => ({
    id,
    source: "a",
    target: "b",
    type: "output",
    data,
  });
  const quiet = [
    edge("q", { portType: "image" }),
    edge("off", { portType: "image", pulse: false }),
  ];
  expect(withPulsesSettled(quiet)).toBe(quiet);
  const glowing = edge("g", { portType: "image", pulse: true });
  expect(withPulsesSettled([quiet[0]!, glowing])).toEqual([
    quiet[0],
    { ...glowing, data: { portType: "image", pulse: false } },
  ]);
});
