import { useReactFlow } from "@xyflow/react";
import { useEffect } from "react";
import type { Viewport } from "../types";
import { useProjectStore } from "../projects/projectStore";
import { useUnreadProjects, whenProjectRead } from "../projects/unreadProjects";
import { useWorkflowStore } from "../workflowStore";
import type { WorkflowToLoad } from "./openWorkflow";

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
  // Listed at start, its record still to be read.
  const activeUnread = useUnreadProjects(
    (state) => activeProjectId !== null && state.summaries.some((s) => s.id === activeProjectId),
  );
  const workflowId = useWorkflowStore((state) => state.id);

  // A view the store gets from elsewhere (a workflow loaded) is shown on the
  // canvas. Read without rendering: the store's view also follows the canvas
  // at every frame of a pan or zoom, and those need nothing shown. Listening
  // starts before the first load below.
  const { getViewport, setViewport } = useReactFlow();
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const show = (viewport: Viewport) => {
      const shown = getViewport();
      if (shown.x === viewport.x && shown.y === viewport.y && shown.zoom === viewport.zoom) return;
      clearTimeout(timer);
      timer = setTimeout(() => void setViewport(viewport, { duration: 0 }), 0);
    };
    const unsubscribe = useWorkflowStore.subscribe((state, previous) => {
      if (state.viewport !== previous.viewport) show(state.viewport);
    });
    return () => {
      unsubscribe();
      clearTimeout(timer);
    };
  }, [getViewport, setViewport]);

  useEffect(() => {
    const active =
      activeProjectId === null ? undefined : projects.find((p) => p.id === activeProjectId);
    if (!active && activeUnread) {
      // Opened once its record is in (or, not usable after all, left).
      void whenProjectRead(activeProjectId!);
      return;
    }
    if (!active) {
      onNoProject();
      return;
    }
    if (active.id !== workflowId) load(active);
  }, [projects, activeProjectId, activeUnread, workflowId, onNoProject, load]);
}
