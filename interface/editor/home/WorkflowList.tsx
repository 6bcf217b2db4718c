import type { ProjectRecord } from "../types";
import { WorkflowCard } from "./WorkflowCard";

export type ViewMode = "grid" | "list";

export type WorkflowListProps = {
  workflows: readonly ProjectRecord[];
  viewMode: ViewMode;
  onOpen: (id: string) => void;
  onRename: (id: string, name: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (id: string) => void;
};

/** The workflows as cards in a grid, or as rows in one bordered column. */
export function WorkflowList({ workflows, viewMode, ...actions }: WorkflowListProps) {
  const cards = workflows.map((workflow) => (
    <WorkflowCard key={workflow.id} workflow={workflow} variant={viewMode} {...actions} />
  ));
  if (viewMode === "list") {
    return (
      <div className="flex flex-col overflow-hidden rounded-xl border border-border">{cards}</div>
    );
  }
  return (
    <div className="grid grid-cols-2 gap-4 lg:grid-cols-3 xl:grid-cols-4 2xl:grid-cols-5">
      {cards}
    </div>
  );
}
