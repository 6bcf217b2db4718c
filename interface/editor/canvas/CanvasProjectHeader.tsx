import { memo } from "react";
import { ProjectHeader } from "../chrome/ProjectHeader";
import { useProjectStore } from "../projects/projectStore";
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
  const recordName = projects.find((project) => project.id === workflowId)?.name;
  return (
    <ProjectHeader
      projectName={recordName ?? workflowName}
      projects={projects}
      currentProjectId={workflowId}
      onProjectSelect={onProjectSelect}
      onNewProject={onNewProject}
      onRename={onRename}
    />
  );
}

export const CanvasProjectHeader = memo(CanvasProjectHeaderComponent);
