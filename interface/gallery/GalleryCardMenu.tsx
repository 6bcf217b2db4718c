import { useContext, useEffect, useLayoutEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { mergeClassNames } from "../app/mergeClassNames";
import { Icon, type IconName } from "../app/ui/icons";
import { GalleryPanelOpen } from "./galleryPanelOpen";

export type MenuPoint = { x: number; y: number };

export type GalleryCardMenuProps = {
  position: MenuPoint;
  onClose: () => void;
  onCopyPath: () => void;
  onReveal: () => void;
  onDelete: () => void;
};

/**
 * A card's own menu, with its top left corner at the pointer. It is drawn into
 * the body, since the sliding, blurred panel would otherwise be the frame its
 * fixed position is measured from. It closes with the panel, and Escape
 * closes it before it reaches the panel's own ladder.
 */
export function GalleryCardMenu({
  position,
  onClose,
  onCopyPath,
  onReveal,
  onDelete,
}: GalleryCardMenuProps) {
  const panelOpen = useContext(GalleryPanelOpen);
  const onCloseRef = useRef(onClose);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
  });

  useEffect(() => {
    if (!panelOpen) onCloseRef.current();
  }, [panelOpen]);

  useEffect(() => {
    // Seen on the document, before the panel's Escape on the window, which
    // skips an Escape already taken.
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      onCloseRef.current();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, []);

  const choose = (action: () => void) => () => {
    action();
    onClose();
  };
  if (!panelOpen) return null;
  return createPortal(
    <>
      <div
        data-testid="gallery-menu-layer"
        className="fixed inset-0 z-[100]"
        onClick={onClose}
        onContextMenu={(event) => {
          event.preventDefault();
          onClose();
        }}
      />
      <div
        role="menu"
        className="fixed z-[101] w-48 rounded-lg border border-white/10 bg-zinc-900/95 p-1 backdrop-blur-xl"
        style={{ left: position.x, top: position.y }}
      >
        <MenuItem icon="copy" onClick={choose(onCopyPath)}>
          Copy Path
        </MenuItem>
        <MenuItem icon="folder-open" onClick={choose(onReveal)}>
          Show in Folder
        </MenuItem>
        <div role="separator" className="my-1 h-px bg-white/5" />
        <MenuItem icon="trash-2" destructive onClick={choose(onDelete)}>
          Delete
        </MenuItem>
      </div>
    </>,
    document.body,
  );
}

type MenuItemProps = {
  icon: IconName;
  destructive?: boolean;
  onClick: () => void;
  children: ReactNode;
};

function MenuItem({ icon, destructive = false, onClick, children }: MenuItemProps) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onClick}
      className={mergeClassNames(
        "flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-xs transition-colors",
        destructive
          ? "text-red-400 hover:bg-red-500/10 hover:text-red-300"
          : "text-zinc-300 hover:bg-white/7 hover:text-white",
      )}
    >
      <Icon name={icon} className="size-3.5 shrink-0" />
      {children}
    </button>
  );
}
