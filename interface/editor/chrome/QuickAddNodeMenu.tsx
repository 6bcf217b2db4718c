import { useLayoutEffect, useRef, useState } from "react";
import { quickAddItems } from "./quickAddItems";
import type { WorkflowNodeKind } from "../types";
import { useDismiss } from "./useDismiss";

export type QuickAddNodeMenuProps = {
  position: { x: number; y: number };
  onSelect: (type: WorkflowNodeKind) => void;
  onClose: () => void;
};

type Point = { x: number; y: number };

// The corner at the point, unless the menu would run out of the window there:
// then moved up or left by what it would overflow, never past the top left.
function cornerInWindow(point: Point, menu: HTMLElement): Point {
  const { width, height } = menu.getBoundingClientRect();
  return {
    x: Math.max(0, Math.min(point.x, window.innerWidth - width)),
    y: Math.max(0, Math.min(point.y, window.innerHeight - height)),
  };
}

export function QuickAddNodeMenu({ position, onSelect, onClose }: QuickAddNodeMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  // Listening starts at once: the connection drop that opened the menu has ended.
  useDismiss(menuRef, onClose);

  // Placed from its size as drawn (its rows are sized in rem, so it grows
  // with the interface scale), before the first paint. Its width is its
  // content's (w-max) rather than what the window leaves right of the point,
  // so the size measured at the point is its size wherever it goes.
  const { x, y } = position;
  const [corner, setCorner] = useState<Point>(position);
  useLayoutEffect(() => {
    const place = () => {
      if (menuRef.current) setCorner(cornerInWindow({ x, y }, menuRef.current));
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [x, y]);

  return (
    <div
      ref={menuRef}
      role="menu"
      aria-label="Add Node"
      style={{ left: corner.x, top: corner.y }}
      className="nodrag nopan nowheel fixed z-50 w-max min-w-[11.25rem] rounded-xl border border-border-hover bg-zinc-900/95 p-1 shadow-xl backdrop-blur-md"
    >
      <div className="px-2 py-1.5 text-[0.625rem] font-medium tracking-wide text-text-muted uppercase">
        Add Node
      </div>
      {quickAddItems.map((item) => {
        const ItemIcon = item.icon;
        return (
          <button
            key={item.type}
            type="button"
            role="menuitem"
            onClick={() => onSelect(item.type)}
            className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-xs text-text-body transition-colors hover:bg-white/10 hover:text-white"
          >
            <span className="flex size-6 items-center justify-center rounded-md bg-zinc-800">
              <ItemIcon className={`size-3.5 ${item.color}`} />
            </span>
            {item.label}
          </button>
        );
      })}
    </div>
  );
}
