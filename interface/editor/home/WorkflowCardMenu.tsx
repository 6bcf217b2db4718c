import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../app/ui/dropdown-menu";
import { icons } from "../../app/ui/icons";
import { keepFromCard, MenuButton } from "./WorkflowCardMenuButton";

const PencilIcon = icons.pencil;
const CopyIcon = icons.copy;
const TrashIcon = icons["trash-2"];

type WorkflowCardMenuProps = {
  /** Open as it is built (by a press on the button that stood in for its own), its button focused. */
  openAtOnce?: boolean;
  onRename: () => void;
  onDuplicate: () => void;
  onDelete: () => void;
};

/** A workflow card's menu: rename, duplicate, delete. */
export function WorkflowCardMenu({
  openAtOnce = false,
  onRename,
  onDuplicate,
  onDelete,
}: WorkflowCardMenuProps) {
  return (
    <DropdownMenu defaultOpen={openAtOnce}>
      <DropdownMenuTrigger asChild>
        <MenuButton autoFocus={openAtOnce} />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" onClick={keepFromCard} onDoubleClick={keepFromCard}>
        <DropdownMenuItem onSelect={onRename}>
          <PencilIcon />
          Rename
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={onDuplicate}>
          <CopyIcon />
          Duplicate
        </DropdownMenuItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem variant="destructive" onSelect={onDelete}>
          <TrashIcon className="text-current" />
          Delete
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
