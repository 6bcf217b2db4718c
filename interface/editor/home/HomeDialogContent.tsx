import type { ComponentProps } from "react";
import { Dialog as DialogPrimitive } from "radix-ui";
import { mergeClassNames } from "../../app/mergeClassNames";
import { DialogOverlay, DialogPortal } from "../../app/ui/dialog";
import { icons } from "../../app/ui/icons";

const CloseIcon = icons.x;

type HomeDialogContentProps = ComponentProps<typeof DialogPrimitive.Content> & {
  showCloseButton?: boolean;
};

/**
 * The panel of the home page's dialogs: narrower than the kit's default and
 * over a darker, lightly blurred backdrop.
 */
export function HomeDialogContent({
  className,
  children,
  showCloseButton = false,
  ...props
}: HomeDialogContentProps) {
  return (
    <DialogPortal>
      <DialogOverlay className="bg-black/60 backdrop-blur-sm" />
      <DialogPrimitive.Content
        data-slot="dialog-content"
        className={mergeClassNames(
          "fixed top-1/2 left-1/2 z-50 grid w-full max-w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 gap-5",
          "rounded-xl border border-border bg-surface p-6 shadow-xl outline-none sm:max-w-sm",
          className,
        )}
        {...props}
      >
        {children}
        {showCloseButton && (
          <DialogPrimitive.Close
            data-slot="dialog-close"
            className="absolute top-4 right-4 rounded-xs text-text-muted opacity-70 transition-opacity outline-none hover:text-white hover:opacity-100 focus-visible:ring-2 focus-visible:ring-primary/50"
          >
            <CloseIcon className="size-4" />
            <span className="sr-only">Close</span>
          </DialogPrimitive.Close>
        )}
      </DialogPrimitive.Content>
    </DialogPortal>
  );
}
