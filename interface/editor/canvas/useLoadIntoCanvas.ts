import { useCallback } from "react";
import { useProjectStore } from "../projectStore";
import type { ProjectRecord } from "../types";
import { useWorkflowStore } from "../workflowStore";
import type { AutoSave } from "./useAutoSave";
import { withInterruptedRunsSettled } from "./interruptedRuns";
import type { CanvasHistory } from "./useCanvasHistory";

export type WorkflowToLoad = Pick<ProjectRecord, "id" | "name" | "nodes" | "edges" | "viewport">;

/**
 * Opens a workflow on the canvas: loaded into the workflow store (which
 * repairs its edges) with no node left running, without counting as an
 * edit, made the active project, saved status, and no undo step that
 * belongs to the workflow before.
 */
export function useLoadIntoCanvas(
  { runLoad, markSaved }: Pick<AutoSave, "runLoad" | "markSaved">,
  { clearHistory }: Pick<CanvasHistory, "clearHistory">,
): (workflow: WorkflowToLoad) => void {
  return useCallback(
    ({ id, name, nodes, edges, viewport }: WorkflowToLoad) => {
      const opened = withInterruptedRunsSettled(nodes);
      runLoad(() => useWorkflowStore.getState().loadWorkflow(id, name, opened, edges, viewport));
      const projects = useProjectStore.getState();
      if (projects.activeProjectId !== id) projects.setActiveProjectId(id);
      clearHistory();
      markSaved();
    },
    [runLoad, markSaved, clearHistory],
  );
}
