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

/**
 * The click that a press outside an open menu becomes closes the menu and
 * does nothing else: it is kept from what it lands on (another card, which
 * would open). A press that ends as no click (dragged away) lets the next
 * press's click through.
 */
function keepNextClickFromPage() {
  const swallow = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    done();
  };
  const done = () => {
    window.removeEventListener("click", swallow, true);
    window.removeEventListener("pointerdown", done, true);
  };
  window.addEventListener("click", swallow, true);
  window.addEventListener("pointerdown", done, true);
}

/**
 * A workflow card's menu: rename, duplicate, delete. It is not modal: a
 * modal menu keeps the pointer and the scrolling from the page by a style
 * on its body and a style sheet of its own, and taking them away restyles
 * the whole page as the menu closes, before what an item changed can be
 * drawn (a copy's card came a frame or two later). A press outside closes it
 * and reaches nothing else, as before.
 */
export function WorkflowCardMenu({
  openAtOnce = false,
  onRename,
  onDuplicate,
  onDelete,
}: WorkflowCardMenuProps) {
  return (
    <DropdownMenu defaultOpen={openAtOnce} modal={false}>
      <DropdownMenuTrigger asChild>
        <MenuButton autoFocus={openAtOnce} />
      </DropdownMenuTrigger>
      <DropdownMenuContent
        align="end"
        onClick={keepFromCard}
        onDoubleClick={keepFromCard}
        onPointerDownOutside={keepNextClickFromPage}
      >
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
