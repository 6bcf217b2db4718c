import type { ReactNode, SyntheticEvent } from "react";
import { Button } from "../../app/ui/button";
import { Icon } from "../../app/ui/icons";
import { mergeClassNames } from "../../app/mergeClassNames";

export type CanvasSideToolbarProps = {
  nodesPanelOpen: boolean;
  onToggleNodesPanel: () => void;
  onToggleGallery: () => void;
  onOpenSettings: () => void;
};

// The add-node panel closes on a press outside itself; a press on its own
// toggle must not count as one, or the click would reopen the panel.
const keepPressHere = (event: SyntheticEvent) => event.stopPropagation();

export function CanvasSideToolbar({
  nodesPanelOpen,
  onToggleNodesPanel,
  onToggleGallery,
  onOpenSettings,
}: CanvasSideToolbarProps) {
  return (
    <div className="pointer-events-auto absolute top-1/2 left-5 z-10 flex -translate-y-1/2 flex-col gap-2 rounded-full border border-border bg-zinc-900/95 p-1.5 shadow-lg backdrop-blur-md">
      <SideButton
        title="Add Node"
        onClick={onToggleNodesPanel}
        onMouseDown={keepPressHere}
        onPointerDown={keepPressHere}
        className={
          nodesPanelOpen
            ? "bg-white text-black hover:bg-white hover:text-black"
            : "bg-white/10 hover:scale-105"
        }
      >
        <Icon
          name="plus"
          className={mergeClassNames("transition-transform", nodesPanelOpen && "rotate-45")}
        />
      </SideButton>
      <SideButton title="Gallery" onClick={onToggleGallery}>
        <Icon name="image" />
      </SideButton>
      <SideButton title="Settings" onClick={onOpenSettings}>
        <Icon name="settings" />
      </SideButton>
    </div>
  );
}

type SideButtonProps = {
  title: string;
  onClick: () => void;
  onMouseDown?: (event: SyntheticEvent) => void;
  onPointerDown?: (event: SyntheticEvent) => void;
  className?: string;
  children: ReactNode;
};

function SideButton({
  title,
  onClick,
  onMouseDown,
  onPointerDown,
  className,
  children,
}: SideButtonProps) {
  return (
    <Button
      variant="ghost"
      size="icon-lg"
      title={title}
      onClick={onClick}
      onMouseDown={onMouseDown}
      onPointerDown={onPointerDown}
      className={mergeClassNames("rounded-full [&_svg:not([class*='size-'])]:size-5", className)}
    >
      {children}
    </Button>
  );
}
