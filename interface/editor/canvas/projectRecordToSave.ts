import type { ProjectRecord, Viewport, WorkflowEdge, WorkflowNode } from "../types";

export type OpenWorkflow = {
  id: string;
  name: string;
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  viewport: Viewport;
};

/**
 * The record the open workflow is saved as: the stored record's name and
 * creation time (a rename made in the header wins over the workflow's own
 * name), the workflow's content, modified now.
 */
export function projectRecordToSave(
  workflow: OpenWorkflow,
  record: ProjectRecord | undefined,
  now: number,
): ProjectRecord {
  return {
    id: workflow.id,
    name: record?.name ?? workflow.name,
    createdAt: record?.createdAt ?? now,
    lastModified: now,
    nodes: workflow.nodes,
    edges: workflow.edges,
    viewport: workflow.viewport,
  };
}
