import { UpdateContext, type UpdateContextValue } from "../app/updates/UpdateContext";
import { CanvasPage } from "../editor/canvas/CanvasPage";
import { useProjectStore } from "../editor/projects/projectStore";
import type { WorkflowEdge, WorkflowNode } from "../editor/types";
import { useWorkflowStore } from "../editor/workflowStore";
import { renderPageAt } from "./renderPageAt";

/**
 * For component tests: the canvas page on "/canvas" (renderPageAt) with an
 * update context of the caller's choosing (no update by default). Answers
 * the router.
 */
export function renderCanvasPage(update: Partial<UpdateContextValue> = {}) {
  const value: UpdateContextValue = {
    status: "idle",
    update: null,
    progress: null,
    isUpdateAvailable: false,
    openUpdateModal: () => {},
    ...update,
  };
  return renderPageAt("/canvas", CanvasPage, (page) => (
    <UpdateContext.Provider value={value}>{page}</UpdateContext.Provider>
  ));
}

/**
 * For component tests: one stored project "Plan" holding these nodes and
 * edges, viewed at zoom 1 from the origin, is the active one, and no
 * workflow is loaded yet, so the canvas page opens it.
 */
export function activateProject(nodes: WorkflowNode[], edges: WorkflowEdge[] = []) {
  useWorkflowStore.getState().loadWorkflow("none", "Untitled Workflow", [], []);
  useProjectStore.setState({
    projects: [
      {
        id: "p1",
        name: "Plan",
        createdAt: 1,
        lastModified: 2,
        nodes,
        edges,
        viewport: { x: 0, y: 0, zoom: 1 },
      },
    ],
    activeProjectId: "p1",
  });
}
