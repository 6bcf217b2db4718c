import { useCallback, useMemo } from "react";
import { useProjectStore } from "../projects/projectStore";
import { afterProjectRead } from "../projects/unreadProjects";
import { defaultViewport, untitledWorkflowName } from "../types";
import { useWorkflowStore } from "../workflowStore";
import type { AutoSave } from "./useAutoSave";
import type { WorkflowToLoad } from "./openWorkflow";

export type ProjectSwitching = {
  onProjectSelect: (projectId: string) => void;
  onNewProject: () => void;
  onRename: (name: string) => void;
};

/** The project header's choices. Each switch first writes the open workflow back. */
export function useProjectSwitching(
  saveNow: AutoSave["saveNow"],
  load: (workflow: WorkflowToLoad) => void,
): ProjectSwitching {
  const onProjectSelect = useCallback(
    (projectId: string) => {
      if (projectId === useWorkflowStore.getState().id) return;
      saveNow({ createRecord: true });
      // A project listed at start may have its record still to be read.
      afterProjectRead(projectId, () => {
        const project = useProjectStore.getState().projects.find((p) => p.id === projectId);
        if (project) load(project);
      });
    },
    [saveNow, load],
  );

  const onNewProject = useCallback(() => {
    saveNow({ createRecord: true });
    const id = useProjectStore.getState().createProject(untitledWorkflowName);
    load({
      id,
      name: untitledWorkflowName,
      nodes: [],
      edges: [],
      viewport: { ...defaultViewport },
    });
  }, [saveNow, load]);

  const onRename = useCallback((name: string) => {
    useProjectStore.getState().renameProject(useWorkflowStore.getState().id, name);
  }, []);

  return useMemo(
    () => ({ onProjectSelect, onNewProject, onRename }),
    [onProjectSelect, onNewProject, onRename],
  );
}
