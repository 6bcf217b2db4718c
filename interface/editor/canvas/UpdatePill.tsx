import { icons } from "../../app/ui/icons";

const UpdateIcon = icons["circle-arrow-up"];

/** Shown while an update is known; the one way to open the update dialog. */
export function UpdatePill({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      title="Update available"
      onClick={onClick}
      className="flex items-center gap-1.5 rounded-full bg-primary/20 px-3 py-1 text-xs font-medium text-text-heading transition-colors hover:bg-primary/30"
    >
      <UpdateIcon className="size-3.5 text-primary" />
      Update available
    </button>
  );
}
