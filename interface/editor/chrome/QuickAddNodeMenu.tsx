import { useEffect, useLayoutEffect, useRef } from "react";
import { quickAddItems } from "./quickAddItems";
import type { WorkflowNodeKind } from "../types";

export type QuickAddNodeMenuProps = {
  position: { x: number; y: number };
  onSelect: (type: WorkflowNodeKind) => void;
  onClose: () => void;
};

export function QuickAddNodeMenu({ position, onSelect, onClose }: QuickAddNodeMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
  });

  // A scaled ancestor (the interface scale) moves and scales a fixed box;
  // measure where it really lands and correct, so its corner sits exactly
  // at the window point.
  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    menu.style.left = "0px";
    menu.style.top = "0px";
    const origin = menu.getBoundingClientRect();
    const scaleX = menu.offsetWidth > 0 ? origin.width / menu.offsetWidth : 1;
    const scaleY = menu.offsetHeight > 0 ? origin.height / menu.offsetHeight : 1;
    menu.style.left = `${(position.x - origin.left) / (scaleX || 1)}px`;
    menu.style.top = `${(position.y - origin.top) / (scaleY || 1)}px`;
  }, [position.x, position.y]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onCloseRef.current();
    };
    const onMouseDown = (event: MouseEvent) => {
      const menu = menuRef.current;
      if (menu && event.target instanceof Node && menu.contains(event.target)) return;
      onCloseRef.current();
    };
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("mousedown", onMouseDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("mousedown", onMouseDown);
    };
  }, []);

  return (
    <div
      ref={menuRef}
      role="menu"
      aria-label="Add Node"
      style={{ left: position.x, top: position.y }}
      className="nodrag nopan nowheel fixed z-50 min-w-[11.25rem] rounded-xl border border-border-hover bg-zinc-900/95 p-1 shadow-xl backdrop-blur-md"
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
