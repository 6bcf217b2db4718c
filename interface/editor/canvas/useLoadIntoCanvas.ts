import { useCallback } from "react";
import { useProjectStore } from "../projects/projectStore";
import type { AutoSave } from "./useAutoSave";
import { openWorkflow, type WorkflowToLoad } from "./openWorkflow";
import type { CanvasHistory } from "./useCanvasHistory";

/**
 * Opens a workflow on the canvas: loaded into the workflow store (which
 * repairs its edges) with no node left running that has no run behind it,
 * without counting as an edit, made the active project, saved status, and
 * no undo step that belongs to the workflow before.
 */
export function useLoadIntoCanvas(
  { runLoad, markSaved }: Pick<AutoSave, "runLoad" | "markSaved">,
  { clearHistory }: Pick<CanvasHistory, "clearHistory">,
): (workflow: WorkflowToLoad) => void {
  return useCallback(
    (workflow: WorkflowToLoad) => {
      runLoad(() => openWorkflow(workflow));
      const projects = useProjectStore.getState();
      if (projects.activeProjectId !== workflow.id) projects.setActiveProjectId(workflow.id);
      clearHistory();
      markSaved();
    },
    [runLoad, markSaved, clearHistory],
  );
}
