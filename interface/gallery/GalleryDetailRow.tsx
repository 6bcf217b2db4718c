import { mergeClassNames } from "../app/mergeClassNames";
import { Icon, type IconName } from "../app/ui/icons";

export type GalleryDetailRowProps = {
  icon: IconName;
  label: string;
  value: string;
  multiline?: boolean;
};

/** One labelled value of the details view. */
export function GalleryDetailRow({ icon, label, value, multiline = false }: GalleryDetailRowProps) {
  return (
    <div className="flex items-start gap-2.5">
      <Icon name={icon} className="mt-0.5 size-3.5 shrink-0 text-zinc-600" />
      <div className="min-w-0 flex-1">
        <div className="text-[0.625rem] font-medium tracking-wider text-zinc-600 uppercase">
          {label}
        </div>
        <div
          className={mergeClassNames(
            "mt-0.5 text-xs leading-relaxed text-zinc-300",
            multiline ? "break-words whitespace-pre-wrap" : "truncate",
          )}
        >
          {value}
        </div>
      </div>
    </div>
  );
}
