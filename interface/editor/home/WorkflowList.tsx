import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import {
  memo,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type RefObject,
} from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { useSettingsStore } from "../../app/settingsStore";
import { effectiveUiScale } from "../../app/uiScale";
import { useGridColumns } from "./useGridColumns";
import { WorkflowCard } from "./WorkflowCard";
import type { WorkflowSummary } from "../projects/workflowSummaries";

export type ViewMode = "grid" | "list";

export type WorkflowListProps = {
  workflows: readonly WorkflowSummary[];
  viewMode: ViewMode;
  /** The page's scroll area, which holds the list (and what stands above it). */
  scrollRef: RefObject<HTMLElement | null>;
  onOpen: (id: string) => void;
  onRename: (id: string, name: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (id: string) => void;
};

// Sizes in rem, as the cards' own styles have them: an estimate until a row
// drawn has been measured (every row is as high as the others).
const GRID_GAP_REM = 1;
const GRID_TEXT_REM = 3.75; // the name and the time under the 16:10 preview
const LIST_ROW_REM = 3;
const PAGE_PADDING_REM = 1.5;
const OVERSCAN_GRID_ROWS = 2;
const OVERSCAN_LIST_ROWS = 8;

/**
 * The workflows as cards in a grid, or as rows in one bordered column. Only
 * the rows in and near the scroll area's view are drawn (and the row of a
 * card holding the keyboard focus, so that a rename in progress or the
 * focus itself is never dropped by a scroll).
 */
function WorkflowListComponent({ workflows, viewMode, scrollRef, ...actions }: WorkflowListProps) {
  const rem = 16 * effectiveUiScale(useSettingsStore((state) => state.uiScale));
  const columns = useGridColumns();
  const grid = viewMode === "grid";
  const perRow = grid ? columns : 1;
  const rowCount = Math.ceil(workflows.length / perRow);

  const listRef = useRef<HTMLDivElement>(null);
  // Where the list begins in the scroll area (below the key banner, when shown).
  const [scrollMargin, setScrollMargin] = useState(0);
  useLayoutEffect(() => {
    const list = listRef.current;
    const around = list?.parentElement;
    if (!list || !around) return;
    const measure = () => setScrollMargin(list.offsetTop);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(around);
    return () => observer.disconnect();
  }, []);

  const [focusedId, setFocusedId] = useState<string | null>(null);
  const focusedIndex = focusedId === null ? -1 : workflows.findIndex((w) => w.id === focusedId);
  const focusedRow = focusedIndex < 0 ? -1 : Math.floor(focusedIndex / perRow);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const drawn = defaultRangeExtractor(range);
      if (focusedRow < 0 || drawn.includes(focusedRow)) return drawn;
      return [...drawn, focusedRow].sort((a, b) => a - b);
    },
    [focusedRow],
  );

  const gap = grid ? GRID_GAP_REM * rem : 0;
  const estimate = useCallback(() => {
    if (!grid) return LIST_ROW_REM * rem + 1;
    const scroller = scrollRef.current;
    const width = (scroller?.clientWidth || window.innerWidth) - 2 * PAGE_PADDING_REM * rem;
    const cardWidth = (width - (perRow - 1) * gap) / perRow;
    return (cardWidth * 10) / 16 + GRID_TEXT_REM * rem + 2;
  }, [grid, rem, perRow, gap, scrollRef]);

  // The first card drawn is measured whenever its size changes (the window,
  // the view or the scale changed), and its height holds for every row.
  const [rowHeight, setRowHeight] = useState<number | null>(null);
  const rowObserver = useMemo(
    () =>
      new ResizeObserver(([entry]) => {
        const height = entry?.borderBoxSize?.[0]?.blockSize ?? entry?.contentRect.height;
        if (height) setRowHeight((known) => (known === height ? known : height));
      }),
    [],
  );
  useLayoutEffect(() => () => rowObserver.disconnect(), [rowObserver]);
  const measuredRow = useRef<Element | null>(null);
  const measureRow = useCallback(
    (element: HTMLDivElement | null) => {
      if (element === measuredRow.current) return;
      if (measuredRow.current) rowObserver.unobserve(measuredRow.current);
      measuredRow.current = element;
      if (element) rowObserver.observe(element);
    },
    [rowObserver],
  );
  const estimateSize = useCallback(() => rowHeight ?? estimate(), [rowHeight, estimate]);

  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scrollRef.current,
    estimateSize,
    overscan: grid ? OVERSCAN_GRID_ROWS : OVERSCAN_LIST_ROWS,
    gap,
    scrollMargin,
    rangeExtractor,
    // Before the scroll area is measured (the first render), a window's worth.
    initialRect: { width: window.innerWidth, height: window.innerHeight },
    // The rows a scroll brings in are drawn in a turn of their own, not in
    // the scroll's handling, which the engine runs as it draws a frame: the
    // frame goes out without waiting for them (they come in the overscan,
    // out of view), and scrolls that come together draw once.
    useFlushSync: false,
  });
  useLayoutEffect(() => virtualizer.measure(), [virtualizer, estimateSize]);

  const onFocus = (event: FocusEvent) => {
    const card = (event.target as Element).closest("[data-workflow-id]");
    setFocusedId(card?.getAttribute("data-workflow-id") ?? null);
  };
  const onBlur = (event: FocusEvent) => {
    const next = event.relatedTarget as Node | null;
    if (!next || !event.currentTarget.contains(next)) setFocusedId(null);
  };

  // Every card of the rows drawn, side by side in the list's order, each
  // placed at its row and column: a card whose place changes (a workflow
  // moved to the front) is moved, not built again, so that a rename in
  // progress and the focus stay with it.
  const items = virtualizer.getVirtualItems();
  const drawn: { workflow: WorkflowSummary; index: number; top: number; column: number }[] = [];
  for (const item of items) {
    for (let column = 0; column < perRow; column++) {
      const index = item.index * perRow + column;
      const workflow = workflows[index];
      if (workflow) drawn.push({ workflow, index, top: item.start - scrollMargin, column });
    }
  }
  // A column's width and place: the row's width shared by its cards and the gaps between.
  const width = `calc((100% - ${(perRow - 1) * gap}px) / ${perRow})`;
  const left = (column: number) =>
    column === 0 ? "0px" : `calc(${width} * ${column} + ${column * gap}px)`;
  const last = workflows.length - 1;
  return (
    <div
      ref={listRef}
      onFocus={onFocus}
      onBlur={onBlur}
      className={mergeClassNames(
        "relative w-full",
        // Unclipped (a clipped list costs a scroll that brings rows into
        // view a frame or more in software drawing): the first and last rows
        // round their own corners.
        !grid && "rounded-xl border border-border",
      )}
      style={{ height: virtualizer.getTotalSize() + (grid ? 0 : 2) }}
    >
      {drawn.map((card, i) => (
        <div
          key={card.workflow.id}
          ref={i === 0 ? measureRow : undefined}
          data-index={card.index}
          className={mergeClassNames(
            "absolute",
            !grid && card.index !== last && "border-b border-border",
            !grid && card.index === 0 && "[&>article]:rounded-t-[calc(var(--radius-xl)-1px)]",
            !grid && card.index === last && "[&>article]:rounded-b-[calc(var(--radius-xl)-1px)]",
          )}
          style={{ top: card.top, left: left(card.column), width }}
        >
          <WorkflowCard workflow={card.workflow} variant={viewMode} {...actions} />
        </div>
      ))}
    </div>
  );
}

export const WorkflowList = memo(WorkflowListComponent);
