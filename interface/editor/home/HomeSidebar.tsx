import { Link } from "@tanstack/react-router";
import { icons } from "../../app/ui/icons";

const ClockIcon = icons.clock;
const SettingsIcon = icons.settings;

const entryClasses = "flex items-center gap-2.5 rounded-md px-2.5 py-1.5 text-sm no-underline";

export function HomeSidebar() {
  return (
    <aside className="flex w-52 shrink-0 flex-col justify-between border-r border-border bg-[#0e0e10] p-3">
      <nav aria-label="Workflows">
        {/* The only view of the list: always the current one. */}
        <div aria-current="page" className={`${entryClasses} bg-white/5 text-text-heading`}>
          <ClockIcon className="size-4" />
          Recent
        </div>
      </nav>
      <Link
        to="/settings"
        className={`${entryClasses} text-text-body transition-colors hover:bg-white/5 hover:text-white`}
      >
        <SettingsIcon className="size-4" />
        Settings
      </Link>
    </aside>
  );
}
