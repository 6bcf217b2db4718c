import { Link } from "@tanstack/react-router";
import { Icon } from "../../app/ui/icons";
import { Button } from "../../app/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../app/ui/dropdown-menu";
import { useInlineRename } from "../useInlineRename";
import { canvasChrome } from "./canvasChrome";

export type ProjectHeaderProps = {
  projectName: string;
  projects: ReadonlyArray<{ id: string; name: string }>;
  currentProjectId: string;
  onProjectSelect: (projectId: string) => void;
  onNewProject: () => void;
  onRename: (name: string) => void;
};

export function ProjectHeader({
  projectName,
  projects,
  currentProjectId,
  onProjectSelect,
  onNewProject,
  onRename,
}: ProjectHeaderProps) {
  return (
    <div className="pointer-events-none absolute top-4 right-0 left-4 z-10 flex">
      <div
        {...canvasChrome}
        className="pointer-events-auto flex items-center gap-1 rounded-full border border-border bg-zinc-900/95 py-1 pr-1 pl-2 shadow-lg backdrop-blur-md"
      >
        <Link
          to="/"
          title="Home"
          className="flex size-7 items-center justify-center rounded-full text-text-body transition-colors hover:bg-zinc-800 hover:text-white"
        >
          <Icon name="house" className="size-4" />
        </Link>
        <div aria-hidden className="mx-1 h-4 w-px bg-border" />
        <ProjectName projectName={projectName} onRename={onRename} />
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button
              variant="ghost"
              size="icon"
              className="size-7 rounded-full"
              aria-label="Project menu"
            >
              <Icon name="ellipsis" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuLabel>Switch Project</DropdownMenuLabel>
            <DropdownMenuRadioGroup value={currentProjectId} onValueChange={onProjectSelect}>
              {projects.map((project) => (
                <DropdownMenuRadioItem key={project.id} value={project.id}>
                  {project.name}
                </DropdownMenuRadioItem>
              ))}
            </DropdownMenuRadioGroup>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={onNewProject}>
              <Icon name="plus" />
              New project
            </DropdownMenuItem>
            <DropdownMenuSeparator />
            <DropdownMenuItem asChild>
              <Link to="/">
                <Icon name="house" />
                Go to Dashboard
              </Link>
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
    </div>
  );
}

type ProjectNameProps = {
  projectName: string;
  onRename: (name: string) => void;
};

function ProjectName({ projectName, onRename }: ProjectNameProps) {
  // The box takes the focus on the next turn of the event loop.
  const { editing, draft, setDraft, inputRef, start, commit, onKeyDown } = useInlineRename(
    projectName,
    onRename,
    0,
  );

  if (!editing) {
    return (
      <button
        type="button"
        title="Click to rename"
        onClick={start}
        className="max-w-[12.5rem] truncate rounded-md px-2 py-0.5 text-sm font-medium text-white transition-colors hover:bg-zinc-800"
      >
        {projectName}
      </button>
    );
  }

  return (
    <div className="flex items-center gap-1">
      <input
        ref={inputRef}
        aria-label="Project name"
        value={draft}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={commit}
        className="max-w-[11.25rem] border-b border-primary bg-transparent px-1 text-sm font-medium text-white outline-none"
      />
      <button
        type="button"
        aria-label="Save name"
        // Keeps the focus in the box so the press itself commits once.
        onMouseDown={(event) => event.preventDefault()}
        onClick={commit}
        className="flex size-6 items-center justify-center rounded-full text-emerald-400 hover:bg-zinc-800"
      >
        <Icon name="check" className="size-3.5" />
      </button>
    </div>
  );
}
