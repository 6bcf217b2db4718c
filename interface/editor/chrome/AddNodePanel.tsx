import { useEffect, useRef, useState, type ReactNode } from "react";
import { Icon, type IconComponent } from "../../app/ui/icons";
import { mergeClassNames } from "../../app/mergeClassNames";
import {
  filterNodeCatalogue,
  type NodeCatalogueEntry,
  type NodeToolboxEntry,
} from "./nodeCatalogue";
import type { WorkflowNodeKind } from "../types";
import { useDismiss } from "./useDismiss";

const SEARCH_FOCUS_DELAY_MS = 50;

/** The panel's element id, which its toggle names as the element it controls. */
export const ADD_NODE_PANEL_ID = "add-node-panel";

export type AddNodePanelProps = {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
  onAddNode: (type: WorkflowNodeKind) => void;
  onImportFromFal: () => void;
};

export function AddNodePanel({ isOpen, ...rest }: AddNodePanelProps) {
  // Mounted afresh on every opening, so the search starts empty and the
  // document listeners live exactly as long as the panel is open.
  return isOpen ? <OpenAddNodePanel {...rest} /> : null;
}

function OpenAddNodePanel({
  onOpenChange,
  onAddNode,
  onImportFromFal,
}: Omit<AddNodePanelProps, "isOpen">) {
  const [search, setSearch] = useState("");
  const panelRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  useDismiss(panelRef, () => onOpenChange(false), { pressesFromNextTurn: true });

  useEffect(() => {
    const focusTimer = setTimeout(() => searchRef.current?.focus(), SEARCH_FOCUS_DELAY_MS);
    return () => clearTimeout(focusTimer);
  }, []);

  const { generate, input, toolbox } = filterNodeCatalogue(search);
  const nothingMatches = generate.length + input.length + toolbox.length === 0;

  const addNode = (type: WorkflowNodeKind) => {
    onAddNode(type);
    onOpenChange(false);
  };
  const runTool = (id: string) => {
    if (id === "import-fal") onImportFromFal();
    onOpenChange(false);
  };

  // Over the gallery (level 50), which it opens beside and covers: the panel
  // just opened is the topmost layer. Every press outside closes it, so no
  // dialog or menu (level 50 too) is ever open over it.
  return (
    <div
      ref={panelRef}
      id={ADD_NODE_PANEL_ID}
      role="region"
      aria-label="Add node"
      className="pointer-events-auto absolute top-1/2 left-20 z-[60] flex w-72 -translate-y-1/2 flex-col overflow-hidden rounded-2xl border border-border bg-zinc-900/95 shadow-xl backdrop-blur-xl"
    >
      <div className="flex items-center gap-2 border-b border-border px-3 py-2.5">
        <Icon name="search" className="size-4 shrink-0 text-text-muted" />
        <input
          ref={searchRef}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          placeholder="Search nodes…"
          className="min-w-0 flex-1 bg-transparent text-sm text-white outline-none placeholder:text-text-muted"
        />
      </div>
      <div className="custom-scrollbar max-h-[60vh] overflow-y-auto p-2">
        {generate.length > 0 && (
          <Group heading="Generate">
            {generate.map((entry) => (
              <CatalogueRow key={entry.type} entry={entry} onClick={() => addNode(entry.type)} />
            ))}
          </Group>
        )}
        {input.length > 0 && (
          <Group heading="Input">
            {input.map((entry) => (
              <CatalogueRow key={entry.type} entry={entry} onClick={() => addNode(entry.type)} />
            ))}
          </Group>
        )}
        {toolbox.length > 0 && (
          <>
            {(generate.length > 0 || input.length > 0) && (
              <div role="separator" className="mx-2 my-2 h-px bg-border" />
            )}
            <Group heading="Toolbox">
              {toolbox.map((entry) => (
                <ToolboxRow key={entry.id} entry={entry} onClick={() => runTool(entry.id)} />
              ))}
            </Group>
          </>
        )}
        {nothingMatches && (
          <div className="flex flex-col items-center gap-2 px-4 py-8 text-center text-sm text-text-muted">
            <Icon name="search" className="size-5" />
            <p>{`No nodes match “${search}”`}</p>
          </div>
        )}
      </div>
    </div>
  );
}

function Group({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section aria-label={heading} className="flex flex-col gap-0.5 py-1">
      <h3 className="px-2 pb-1 text-[0.625rem] font-medium tracking-wide text-text-muted uppercase">
        {heading}
      </h3>
      {children}
    </section>
  );
}

type RowLook = {
  icon: IconComponent;
  iconBg: string;
  iconColor: string;
  hoverBg: string;
  label: string;
  description: string;
};

function RowBody({ look }: { look: RowLook }) {
  const EntryIcon = look.icon;
  return (
    <>
      <span
        className={mergeClassNames(
          "flex size-9 shrink-0 items-center justify-center rounded-lg",
          look.iconBg,
        )}
      >
        <EntryIcon className={mergeClassNames("size-4", look.iconColor)} />
      </span>
      <span className="flex min-w-0 flex-1 flex-col text-left">
        <span className="text-sm font-medium text-white">{look.label}</span>
        <span className="truncate text-xs text-text-body">{look.description}</span>
      </span>
    </>
  );
}

const rowClass = "group flex w-full items-center gap-3 rounded-lg px-2 py-2 transition-colors";

function CatalogueRow({ entry, onClick }: { entry: NodeCatalogueEntry; onClick: () => void }) {
  return (
    <button type="button" onClick={onClick} className={mergeClassNames(rowClass, entry.hoverBg)}>
      <RowBody look={entry} />
      <kbd className="hidden rounded border border-border bg-zinc-800 px-1.5 py-0.5 font-mono text-[0.625rem] text-text-body group-hover:inline-block">
        {entry.shortcut}
      </kbd>
    </button>
  );
}

function ToolboxRow({ entry, onClick }: { entry: NodeToolboxEntry; onClick: () => void }) {
  return (
    <button type="button" onClick={onClick} className={mergeClassNames(rowClass, entry.hoverBg)}>
      <RowBody look={entry} />
    </button>
  );
}
