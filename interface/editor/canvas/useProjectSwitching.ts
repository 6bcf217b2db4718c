import { useCallback, useMemo } from "react";
import { useProjectStore } from "../projectStore";
import { defaultViewport, untitledWorkflowName } from "../types";
import { useWorkflowStore } from "../workflowStore";
import type { AutoSave } from "./useAutoSave";

export type ProjectSwitching = {
  onProjectSelect: (projectId: string) => void;
  onNewProject: () => void;
  onRename: (name: string) => void;
};

/**
 * The project header's choices. Each switch first writes the open workflow
 * back; `onSwitched` then runs after the new workflow is loaded.
 */
export function useProjectSwitching(
  { saveNow, runLoad }: Pick<AutoSave, "saveNow" | "runLoad">,
  onSwitched: () => void,
): ProjectSwitching {
  const onProjectSelect = useCallback(
    (projectId: string) => {
      if (projectId === useWorkflowStore.getState().id) return;
      saveNow({ createRecord: true });
      const project = useProjectStore.getState().projects.find((p) => p.id === projectId);
      if (!project) return;
      runLoad(() => {
        useWorkflowStore
          .getState()
          .loadWorkflow(project.id, project.name, project.nodes, project.edges, project.viewport);
      });
      useProjectStore.getState().setActiveProjectId(project.id);
      onSwitched();
    },
    [saveNow, runLoad, onSwitched],
  );

  const onNewProject = useCallback(() => {
    saveNow({ createRecord: true });
    const id = useProjectStore.getState().createProject(untitledWorkflowName);
    runLoad(() => {
      useWorkflowStore
        .getState()
        .loadWorkflow(id, untitledWorkflowName, [], [], { ...defaultViewport });
    });
    useProjectStore.getState().setActiveProjectId(id);
    onSwitched();
  }, [saveNow, runLoad, onSwitched]);

  const onRename = useCallback((name: string) => {
    useProjectStore.getState().renameProject(useWorkflowStore.getState().id, name);
  }, []);

  return useMemo(
    () => ({ onProjectSelect, onNewProject, onRename }),
    [onProjectSelect, onNewProject, onRename],
  );
}
