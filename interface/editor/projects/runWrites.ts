import { patchChangesData } from "./patchChangesData";
import { useProjectStore } from "./projectStore";
import type { NodeDataPatch, WorkflowNodeData } from "../types";
import { cancelledRunPatch, useWorkflowStore, type NodeRun } from "../workflowStore";

/**
 * Writes a patch into one node of one project, wherever that project is
 * now: into the workflow store while it is the open workflow, and into its
 * stored record in any case. The record matters even while the project is
 * open: the canvas that would save it may be gone (the user is on the home
 * page), and the next workflow opened would replace it in the store. A
 * project or node that no longer exists takes nothing.
 */
export function writeIntoProjectNode(projectId: string, nodeId: string, patch: NodeDataPatch) {
  const workflow = useWorkflowStore.getState();
  if (workflow.id === projectId) {
    const node = workflow.nodes.find((n) => n.id === nodeId);
    if (node && patchChangesData(node.data, patch)) workflow.updateNode(nodeId, patch);
  }
  useProjectStore.getState().updateProjectNode(projectId, nodeId, patch);
}

/** A node's data in a project: the open workflow's when it is open, else the stored record's. */
export function projectNodeData(projectId: string, nodeId: string): WorkflowNodeData | undefined {
  const workflow = useWorkflowStore.getState();
  const nodes =
    workflow.id === projectId
      ? workflow.nodes
      : useProjectStore.getState().projects.find((p) => p.id === projectId)?.nodes;
  return nodes?.find((n) => n.id === nodeId)?.data;
}

/**
 * Writes a run's news (progress, result, failure) into its own node of its
 * own project, while it is still the node's current run; gives whether it
 * was. A Stop or a newer run of the node refuses it.
 */
export function writeForRun(run: NodeRun, patch: NodeDataPatch): boolean {
  if (!useWorkflowStore.getState().isCurrentRun(run)) return false;
  writeIntoProjectNode(run.projectId, run.nodeId, patch);
  return true;
}

/**
 * Stops the run of a node of the open workflow (its Stop): the run is
 * cancelled and the node idle with "Cancelled by user", and the project's
 * stored record says so at once, not only at the canvas's next save, so that
 * a run the user stopped is never picked up again after a crash or a quit.
 */
export function stopNodeRun(nodeId: string): void {
  const workflow = useWorkflowStore.getState();
  workflow.cancelNodeRun(nodeId);
  useProjectStore.getState().updateProjectNode(workflow.id, nodeId, cancelledRunPatch);
}
