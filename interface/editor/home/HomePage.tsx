import { useCallback, useMemo, useRef, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { mergeClassNames } from "../../app/mergeClassNames";
import { useSettingsStore } from "../../app/settingsStore";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";
import { Input } from "../../app/ui/input";
import { DeleteWorkflowDialog } from "./DeleteWorkflowDialog";
import { greetingForHour } from "./greeting";
import { HomeSidebar } from "./HomeSidebar";
import { KeyBanner } from "./KeyBanner";
import { matchesSearch } from "./matchesSearch";
import { NewWorkflowDialog } from "./NewWorkflowDialog";
import { WorkflowList, type ViewMode } from "./WorkflowList";
import { afterProjectRead, useUnreadProjects } from "../projects/unreadProjects";
import { mergeNewestFirst, summaryOf } from "../projects/workflowSummaries";
import { useProjectStore } from "../projects/projectStore";

const BranchIcon = icons["git-branch"];
const GridIcon = icons["layout-grid"];
const ListIcon = icons.list;
const PlusIcon = icons.plus;
const SearchIcon = icons.search;

type PendingDelete = { id: string; name: string };

/** The start page: the saved workflows, to open, create and manage. */
export function HomePage() {
  const projects = useProjectStore((s) => s.projects);
  const setActiveProjectId = useProjectStore((s) => s.setActiveProjectId);
  const createProject = useProjectStore((s) => s.createProject);
  const renameProject = useProjectStore((s) => s.renameProject);
  const duplicateProject = useProjectStore((s) => s.duplicateProject);
  const deleteProject = useProjectStore((s) => s.deleteProject);
  const falApiKey = useSettingsStore((s) => s.falApiKey);
  const falKeyReadError = useSettingsStore((s) => s.keyReadErrors.falApiKey);
  const navigate = useNavigate();

  const [isNewDialogOpen, setNewDialogOpen] = useState(false);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const [search, setSearch] = useState("");
  const [viewMode, setViewMode] = useState<ViewMode>("grid");

  const scrollRef = useRef<HTMLDivElement>(null);
  // The records in the store, and the workflows listed at start whose records are still read.
  const unread = useUnreadProjects((s) => s.summaries);
  const summaries = useMemo(
    () => mergeNewestFirst(projects.map(summaryOf), unread),
    [projects, unread],
  );
  const hasWorkflows = summaries.length > 0;
  const matching = useMemo(
    () => summaries.filter((workflow) => matchesSearch(workflow.name, search)),
    [summaries, search],
  );

  // Stable, so that a card is drawn again only when what it shows changes.
  // Each acts on the project's record, which a workflow listed at start may
  // have yet to be read into the store: it is read first.
  const openWorkflow = useCallback(
    (id: string) =>
      afterProjectRead(id, () => {
        if (!useProjectStore.getState().projects.some((p) => p.id === id)) return;
        setActiveProjectId(id);
        void navigate({ to: "/canvas" });
      }),
    [setActiveProjectId, navigate],
  );
  const renameWorkflow = useCallback(
    (id: string, name: string) => afterProjectRead(id, () => renameProject(id, name)),
    [renameProject],
  );

  function createWorkflow(name: string) {
    const id = createProject(name);
    setActiveProjectId(id);
    void navigate({ to: "/canvas" });
  }

  const requestDelete = useCallback((id: string) => {
    const project =
      useProjectStore.getState().projects.find((p) => p.id === id) ??
      useUnreadProjects.getState().summaries.find((p) => p.id === id);
    if (project) setPendingDelete({ id: project.id, name: project.name });
  }, []);
  const duplicateWorkflow = useCallback(
    (id: string) => afterProjectRead(id, () => void duplicateProject(id)),
    [duplicateProject],
  );

  function confirmDelete() {
    if (pendingDelete) {
      const { id } = pendingDelete;
      afterProjectRead(id, () => deleteProject(id));
    }
    setPendingDelete(null);
  }

  return (
    <div className="flex h-full w-full overflow-hidden bg-background">
      <HomeSidebar />
      <main className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-12 shrink-0 items-center justify-between gap-4 border-b border-border px-6">
          <div className="flex min-w-0 items-baseline gap-3">
            <h1 className="m-0 truncate text-sm font-semibold text-text-heading">
              {greetingForHour()}
            </h1>
            {hasWorkflows && (
              <span className="text-xs text-text-muted">
                {summaries.length} {summaries.length === 1 ? "workflow" : "workflows"}
              </span>
            )}
          </div>
          <div className="flex items-center gap-2">
            {hasWorkflows && (
              <>
                <div className="relative w-44">
                  <SearchIcon className="pointer-events-none absolute top-1/2 left-2.5 size-3.5 -translate-y-1/2 text-text-muted" />
                  <Input
                    aria-label="Search workflows"
                    placeholder="Search…"
                    value={search}
                    onChange={(event) => setSearch(event.target.value)}
                    className="h-8 border-border pl-8 text-sm text-text-heading md:text-sm"
                  />
                </div>
                <div className="flex items-center gap-0.5 rounded-md border border-border p-0.5">
                  {(
                    [
                      ["grid", "Grid view", GridIcon],
                      ["list", "List view", ListIcon],
                    ] as const
                  ).map(([mode, label, ModeIcon]) => (
                    <Button
                      key={mode}
                      variant="ghost"
                      size="icon-xs"
                      aria-label={label}
                      aria-pressed={viewMode === mode}
                      onClick={() => setViewMode(mode)}
                      className={mergeClassNames(viewMode === mode && "bg-border text-white")}
                    >
                      <ModeIcon />
                    </Button>
                  ))}
                </div>
              </>
            )}
            <Button size="sm" onClick={() => setNewDialogOpen(true)}>
              <PlusIcon />
              New
            </Button>
          </div>
        </header>

        <div
          ref={scrollRef}
          data-testid="home-scroll"
          className="custom-scrollbar relative min-h-0 flex-1 overflow-y-auto p-6"
        >
          {/* The list is measured from where it begins in here, below the banner when shown. */}
          <div>
            {!falApiKey && <KeyBanner readError={falKeyReadError} />}
            {!hasWorkflows ? (
              <div className="flex flex-col items-center justify-center gap-3 py-24 text-center">
                <div className="flex size-12 items-center justify-center rounded-xl bg-surface">
                  <BranchIcon className="size-5 text-text-muted" />
                </div>
                <h2 className="m-0 text-base font-medium text-text-heading">No workflows yet</h2>
                <p className="m-0 text-sm text-text-body">
                  Create your first workflow to start building AI pipelines.
                </p>
                <Button className="mt-2" onClick={() => setNewDialogOpen(true)}>
                  <PlusIcon />
                  Create Workflow
                </Button>
              </div>
            ) : matching.length === 0 ? (
              <div className="flex flex-col items-center gap-3 py-24 text-center">
                <SearchIcon className="size-5 text-text-muted" />
                <p className="m-0 text-sm text-text-body">No workflows match “{search}”</p>
              </div>
            ) : (
              <WorkflowList
                workflows={matching}
                viewMode={viewMode}
                scrollRef={scrollRef}
                onOpen={openWorkflow}
                onRename={renameWorkflow}
                onDuplicate={duplicateWorkflow}
                onDelete={requestDelete}
              />
            )}
          </div>
        </div>
      </main>

      <NewWorkflowDialog
        open={isNewDialogOpen}
        onOpenChange={setNewDialogOpen}
        onCreate={createWorkflow}
      />
      <DeleteWorkflowDialog
        open={pendingDelete !== null}
        onOpenChange={(open) => {
          if (!open) setPendingDelete(null);
        }}
        workflowName={pendingDelete?.name ?? ""}
        onConfirm={confirmDelete}
      />
    </div>
  );
}
