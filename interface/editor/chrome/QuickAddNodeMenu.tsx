import { useRef } from "react";
import { quickAddItems } from "./quickAddItems";
import type { WorkflowNodeKind } from "../types";
import { useDismiss } from "./useDismiss";

export type QuickAddNodeMenuProps = {
  position: { x: number; y: number };
  onSelect: (type: WorkflowNodeKind) => void;
  onClose: () => void;
};

export function QuickAddNodeMenu({ position, onSelect, onClose }: QuickAddNodeMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  // Listening starts at once: the connection drop that opened the menu has ended.
  useDismiss(menuRef, onClose);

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
