import { useProjectStore } from "../projects/projectStore";
import type { ProjectRecord } from "../types";
import { runControllersOf, useWorkflowStore } from "../workflowStore";
import { withInterruptedRunsSettled, withPulsesSettled } from "./interruptedRuns";

export type WorkflowToLoad = Pick<ProjectRecord, "id" | "name" | "nodes" | "edges" | "viewport">;

/**
 * Loads a project into the workflow store as the canvas opens it: from its
 * record as stored now (a run of the project may have written into it
 * since the caller read it), a node left running only while its run still
 * goes on in this page (whose Stop then stops it), no glow left on.
 */
export function openWorkflow(given: WorkflowToLoad): void {
  const { id, name, nodes, edges, viewport } =
    useProjectStore.getState().projects.find((p) => p.id === given.id) ?? given;
  const liveRuns = runControllersOf(useWorkflowStore.getState(), id);
  const opened = withInterruptedRunsSettled(nodes, (nodeId) => Object.hasOwn(liveRuns, nodeId));
  useWorkflowStore.getState().loadWorkflow(id, name, opened, withPulsesSettled(edges), viewport);
}
