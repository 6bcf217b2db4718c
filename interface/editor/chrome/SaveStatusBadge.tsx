import { icons, type IconComponent } from "../../app/ui/icons";
import { mergeClassNames } from "../../app/mergeClassNames";
import type { SaveStatus } from "./chromeTypes";

type BadgeLook = { icon: IconComponent; text: string; tone: string; iconClass?: string };

const looks: Record<SaveStatus, BadgeLook> = {
  saving: {
    icon: icons["loader-circle"],
    text: "Saving…",
    tone: "text-zinc-400",
    iconClass: "animate-spin",
  },
  dirty: { icon: icons["cloud-off"], text: "Unsaved", tone: "text-amber-400" },
  saved: { icon: icons.cloud, text: "Saved", tone: "text-emerald-400" },
  failed: { icon: icons["triangle-alert"], text: "Not saved", tone: "text-red-400" },
};

export type SaveStatusBadgeProps = {
  status: SaveStatus;
  className?: string;
};

export function SaveStatusBadge({ status, className }: SaveStatusBadgeProps) {
  const look = looks[status];
  const StatusIcon = look.icon;
  return (
    <div
      data-status={status}
      className={mergeClassNames(
        "pointer-events-auto flex items-center gap-1.5 rounded-full border border-border bg-zinc-900/95 px-3 py-1 text-xs font-medium backdrop-blur-md",
        look.tone,
        className,
      )}
    >
      <StatusIcon className={mergeClassNames("size-3.5", look.iconClass)} />
      <span>{look.text}</span>
    </div>
  );
}
