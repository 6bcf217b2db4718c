import type { ReactNode } from "react";
import { Button } from "../../app/ui/button";
import { Icon } from "../../app/ui/icons";
import { mergeClassNames } from "../../app/mergeClassNames";
import { ADD_NODE_PANEL_ID } from "./AddNodePanel";
import { canvasChrome } from "./canvasChrome";

export type CanvasSideToolbarProps = {
  nodesPanelOpen: boolean;
  onToggleNodesPanel: () => void;
  onToggleGallery: () => void;
  onOpenSettings: () => void;
};

/**
 * The column of round buttons at the left edge. It lies on the gallery's
 * level and is drawn after it: the gallery slides in from under it.
 */
export function CanvasSideToolbar({
  nodesPanelOpen,
  onToggleNodesPanel,
  onToggleGallery,
  onOpenSettings,
}: CanvasSideToolbarProps) {
  return (
    <div
      {...canvasChrome}
      className="pointer-events-auto absolute top-1/2 left-5 z-50 flex -translate-y-1/2 flex-col gap-2 rounded-full border border-border bg-zinc-900/95 p-1.5 shadow-lg backdrop-blur-md"
    >
      <SideButton
        title="Add Node"
        onClick={onToggleNodesPanel}
        // Naming the panel keeps the panel's outside-press rule off this
        // button, so the click alone toggles it.
        controls={ADD_NODE_PANEL_ID}
        expanded={nodesPanelOpen}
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
  /** The id of the element the button opens and closes. */
  controls?: string;
  expanded?: boolean;
  className?: string;
  children: ReactNode;
};

function SideButton({ title, onClick, controls, expanded, className, children }: SideButtonProps) {
  return (
    <Button
      variant="ghost"
      size="icon-lg"
      title={title}
      onClick={onClick}
      aria-controls={controls}
      aria-expanded={expanded}
      className={mergeClassNames("rounded-full [&_svg:not([class*='size-'])]:size-5", className)}
    >
      {children}
    </Button>
  );
}
