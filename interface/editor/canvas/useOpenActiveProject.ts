import { useReactFlow } from "@xyflow/react";
import { useEffect, useRef } from "react";
import { useProjectStore } from "../projectStore";
import { useWorkflowStore } from "../workflowStore";
import type { WorkflowToLoad } from "./useLoadIntoCanvas";

export type OpenActiveProjectOptions = {
  /** No project to open: the canvas sends the user home. */
  onNoProject: () => void;
  load: (workflow: WorkflowToLoad) => void;
};

/**
 * Keeps the canvas on the active project: loads it into the workflow store
 * when another workflow is open, and shows the store's viewport.
 */
export function useOpenActiveProject({ onNoProject, load }: OpenActiveProjectOptions): void {
  const projects = useProjectStore((state) => state.projects);
  const activeProjectId = useProjectStore((state) => state.activeProjectId);
  const workflowId = useWorkflowStore((state) => state.id);

  useEffect(() => {
    const active =
      activeProjectId === null ? undefined : projects.find((p) => p.id === activeProjectId);
    if (!active) {
      onNoProject();
      return;
    }
    if (active.id !== workflowId) load(active);
  }, [projects, activeProjectId, workflowId, onNoProject, load]);

  const { setViewport } = useReactFlow();
  const x = useWorkflowStore((state) => state.viewport.x);
  const y = useWorkflowStore((state) => state.viewport.y);
  const zoom = useWorkflowStore((state) => state.viewport.zoom);
  // The first view is the store's already (and then fitted to the nodes).
  const shownRef = useRef({ x, y, zoom, workflowId });
  useEffect(() => {
    const shown = shownRef.current;
    if (shown.x === x && shown.y === y && shown.zoom === zoom && shown.workflowId === workflowId)
      return;
    shownRef.current = { x, y, zoom, workflowId };
    const timer = setTimeout(() => void setViewport({ x, y, zoom }, { duration: 0 }), 0);
    return () => clearTimeout(timer);
  }, [x, y, zoom, workflowId, setViewport]);
}
