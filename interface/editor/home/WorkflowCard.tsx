import { lazy, memo, Suspense, useId, useState } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { icons } from "../../app/ui/icons";
import { useInlineRename } from "../useInlineRename";
import { formatRelativeTime } from "./formatRelativeTime";
import { keepFromCard, MenuButton } from "./WorkflowCardMenuButton";
import { sameSummary, type WorkflowSummary } from "../projects/workflowSummaries";

// The menu and its popup library are not needed to draw the page; they load
// right after it (with the later pages). Until the menu is built the button
// stands alone.
const WorkflowCardMenu = lazy(() =>
  import("./WorkflowCardMenu").then((m) => ({ default: m.WorkflowCardMenu })),
);

/** The menu's button before the menu is built: a press on it builds the menu, open. */
function MenuButtonStandIn({ onPress }: { onPress?: () => void }) {
  return (
    <MenuButton
      onPointerDown={(event) => {
        if (event.button === 0 && !event.ctrlKey) onPress?.();
      }}
      onKeyDown={(event) => {
        if (event.key !== "Enter" && event.key !== " " && event.key !== "ArrowDown") return;
        event.preventDefault();
        onPress?.();
      }}
    />
  );
}

const BranchIcon = icons["git-branch"];

export type WorkflowCardProps = {
  workflow: WorkflowSummary;
  variant?: "grid" | "list";
  onOpen: (id: string) => void;
  onRename: (id: string, name: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (id: string) => void;
};

// While its menu is open a card keeps the look the pointer gave it: the
// pointer leaving it for the menu starts no transition under the menu, whose
// blurred backdrop WebKit draws again at each of its frames without a GPU
// (an item chosen then showed its change a frame or two later).
const OPEN_MENU_LOOK_GRID =
  "has-[[data-state=open]]:-translate-y-0.5 has-[[data-state=open]]:border-border-hover has-[[data-state=open]]:shadow-lg";
const OPEN_MENU_LOOK_LIST = "has-[[data-state=open]]:bg-surface";

/** Delay before the rename box takes the focus, so the menu has closed first. */
const RENAME_FOCUS_DELAY_MS = 50;

function nodeCountText(count: number): string {
  return `${count} ${count === 1 ? "node" : "nodes"}`;
}

/**
 * One saved workflow, as a grid card or a list row. Its name is the button
 * that opens it, beside the menu's button (a button holds no other control);
 * a click anywhere else on the card opens it as well. Drawn again only when
 * what it shows or its callbacks change.
 */
export const WorkflowCard = memo(
  WorkflowCardComponent,
  (before, after) =>
    sameSummary(before.workflow, after.workflow) &&
    before.variant === after.variant &&
    before.onOpen === after.onOpen &&
    before.onRename === after.onRename &&
    before.onDuplicate === after.onDuplicate &&
    before.onDelete === after.onDelete,
);

function WorkflowCardComponent({
  workflow,
  variant = "grid",
  onOpen,
  onRename,
  onDuplicate,
  onDelete,
}: WorkflowCardProps) {
  const rename = useInlineRename(
    workflow.name,
    (name) => onRename(workflow.id, name),
    RENAME_FOCUS_DELAY_MS,
  );
  const isEditing = rename.editing;
  // The menu is built at the first press of its button (a list scrolled
  // through builds none), and opens as it is built.
  const [menuBuilt, setMenuBuilt] = useState(false);
  const nameId = useId();
  const countId = useId();
  const timeId = useId();

  const { nodeCount } = workflow;
  const relativeTime = formatRelativeTime(workflow.lastModified);
  const showsCount = variant === "list" || nodeCount > 0;
  // Read after the name: the node count where the card shows it, and the age.
  const describedBy = showsCount ? `${countId} ${timeId}` : timeId;

  // The rename box stands in the name's place, under the name's id, so that
  // the card keeps its name.
  const nameOrRenameBox = isEditing ? (
    <input
      ref={rename.inputRef}
      id={nameId}
      aria-label="Workflow name"
      value={rename.draft}
      onChange={(event) => rename.setDraft(event.target.value)}
      onKeyDown={rename.onKeyDown}
      onBlur={rename.commit}
      onClick={keepFromCard}
      className="w-full min-w-0 border-0 border-b border-primary bg-transparent p-0 text-sm font-medium text-text-heading outline-none"
    />
  ) : (
    // Its click opens the workflow on its way up to the card.
    <button
      type="button"
      id={nameId}
      data-workflow-open=""
      aria-describedby={describedBy}
      className="block w-full min-w-0 cursor-pointer truncate text-left text-sm font-medium text-text-heading outline-none"
    >
      {workflow.name}
    </button>
  );

  const menu = menuBuilt ? (
    <Suspense fallback={<MenuButtonStandIn />}>
      <WorkflowCardMenu
        openAtOnce
        onRename={rename.start}
        onDuplicate={() => onDuplicate(workflow.id)}
        onDelete={() => onDelete(workflow.id)}
      />
    </Suspense>
  ) : (
    <MenuButtonStandIn onPress={() => setMenuBuilt(true)} />
  );

  const cardProps = {
    "aria-labelledby": nameId,
    "data-variant": variant,
    "data-workflow-id": workflow.id,
    onClick: () => {
      if (!isEditing) onOpen(workflow.id);
    },
    onDoubleClick: rename.start,
  } as const;

  if (variant === "list") {
    return (
      <article
        {...cardProps}
        className={mergeClassNames(
          "group flex cursor-pointer items-center gap-3 px-4 py-2.5 transition-colors hover:bg-surface has-[[data-workflow-open]:focus-visible]:bg-surface",
          OPEN_MENU_LOOK_LIST,
        )}
      >
        <div className="flex size-7 shrink-0 items-center justify-center rounded-md bg-surface">
          <BranchIcon className="size-3.5 text-text-muted" />
        </div>
        <div className="min-w-0 flex-1">{nameOrRenameBox}</div>
        <span id={countId} className="shrink-0 text-xs text-text-muted">
          {nodeCountText(nodeCount)}
        </span>
        <span id={timeId} className="w-20 shrink-0 text-right text-xs text-text-muted">
          {relativeTime}
        </span>
        {menu}
      </article>
    );
  }

  return (
    <article
      {...cardProps}
      className={mergeClassNames(
        // Nothing clips the card: its preview has the corners of its own
        // (a clipped card costs a scroll that brings it into view a frame
        // or more in software drawing).
        "group relative flex min-w-0 cursor-pointer flex-col rounded-xl border border-border bg-surface-node",
        "transition duration-200 hover:-translate-y-0.5 hover:border-border-hover hover:shadow-lg has-[[data-workflow-open]:focus-visible]:border-border-hover",
        OPEN_MENU_LOOK_GRID,
      )}
    >
      <div className="relative flex aspect-[16/10] flex-col items-center justify-center gap-2 rounded-t-[calc(var(--radius-xl)-1px)] bg-surface">
        <BranchIcon className="size-7 text-text-muted" />
        {showsCount && (
          <span id={countId} className="text-xs text-text-muted">
            {nodeCountText(nodeCount)}
          </span>
        )}
        <div className="pointer-events-none absolute inset-x-0 bottom-0 h-1/3 bg-linear-to-t from-surface-node to-transparent" />
      </div>
      <div className="flex flex-col gap-1 px-3 pt-2 pb-3">
        {nameOrRenameBox}
        <span id={timeId} className="text-xs text-text-muted">
          {relativeTime}
        </span>
      </div>
      <div className="absolute top-2 right-2">{menu}</div>
    </article>
  );
}
