import { memo, useMemo } from "react";
import { ProjectHeader } from "../chrome/ProjectHeader";
import { useProjectStore } from "../projects/projectStore";
import { useUnreadProjects } from "../projects/unreadProjects";
import { mergeNewestFirst } from "../projects/workflowSummaries";
import { useWorkflowStore } from "../workflowStore";
import type { ProjectSwitching } from "./useProjectSwitching";

/** The project header over the open workflow: its stored name, else the workflow's own. */
function CanvasProjectHeaderComponent({
  onProjectSelect,
  onNewProject,
  onRename,
}: ProjectSwitching) {
  const workflowId = useWorkflowStore((state) => state.id);
  const workflowName = useWorkflowStore((state) => state.name);
  const projects = useProjectStore((state) => state.projects);
  const unread = useUnreadProjects((state) => state.summaries);
  // Those listed at start whose records are still read are among the choices.
  const choices = useMemo(
    () => mergeNewestFirst<{ id: string; name: string; lastModified: number }>(projects, unread),
    [projects, unread],
  );
  const recordName = projects.find((project) => project.id === workflowId)?.name;
  return (
    <ProjectHeader
      projectName={recordName ?? workflowName}
      projects={choices}
      currentProjectId={workflowId}
      onProjectSelect={onProjectSelect}
      onNewProject={onNewProject}
      onRename={onRename}
    />
  );
}

export const CanvasProjectHeader = memo(CanvasProjectHeaderComponent);
