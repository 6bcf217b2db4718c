import { expect, test } from "vitest";
import type { WorkflowNode } from "../types";
import { withInterruptedRunsSettled } from "./interruptedRuns";

const node = (id: string, data: Record<string, unknown>): WorkflowNode =>
  ({ id, position: { x: 0, y: 0 }, data: { kind: "ImageNode", ...data } }) as WorkflowNode;

test("a node saved while running opens idle, without progress or error; the others as they were", () => {
  const done = node("done", { runState: "success", progress: 1, lastOutputUrl: "/o.png" });
  const failed = node("failed", { runState: "error", errorMessage: "boom", progress: 0.5 });
  const running = node("running", {
    runState: "running",
    progress: 0.5,
    errorMessage: null,
    inputs: { prompt: "p" },
  });
  const copying = node("copying", {
    kind: "MediaUploadNode",
    runState: "running",
    mediaUrl: "/u/a.png",
  });
  const opened = withInterruptedRunsSettled([done, running, failed, copying]);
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

test("a workflow with no running node is handed back as it is", () => {
  const nodes = [node("a", { runState: "idle" })];
  expect(withInterruptedRunsSettled(nodes)).toBe(nodes);
});
