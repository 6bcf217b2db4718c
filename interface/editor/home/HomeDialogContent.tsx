import type { ComponentProps } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { DialogContent } from "../../app/ui/dialog";

/**
 * The panel of the home page's dialogs: the kit's dialog panel, narrower,
 * over a darker, lightly blurred backdrop, without a close button unless
 * asked for.
 */
export function HomeDialogContent({
  className,
  showCloseButton = false,
  ...props
}: ComponentProps<typeof DialogContent>) {
  return (
    <DialogContent
      showCloseButton={showCloseButton}
      overlayClassName="bg-black/60 backdrop-blur-sm"
      className={mergeClassNames(
        "gap-5 rounded-xl border-border bg-surface shadow-xl sm:max-w-sm",
        className,
      )}
      {...props}
    />
  );
}
