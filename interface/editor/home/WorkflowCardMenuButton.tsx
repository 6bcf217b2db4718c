import type { ComponentProps, SyntheticEvent } from "react";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";

const EllipsisIcon = icons.ellipsis;

// Presses on the menu and its button belong to the menu, not to the card
// (React passes events from the menu's portal up to the card too).
export function keepFromCard(event: SyntheticEvent) {
  event.stopPropagation();
}

/** The card's "Workflow actions" button, the trigger of its menu. */
export function MenuButton(props: ComponentProps<typeof Button>) {
  return (
    <Button
      variant="ghost"
      size="icon-xs"
      aria-label="Workflow actions"
      onClick={keepFromCard}
      onDoubleClick={keepFromCard}
      className="opacity-0 group-hover:opacity-100 data-[state=open]:opacity-100"
      {...props}
    >
      <EllipsisIcon />
    </Button>
  );
}
