import {
  createContext,
  useContext,
  useId,
  useLayoutEffect,
  useMemo,
  useState,
  type ComponentProps,
} from "react";
import { Dialog as DialogPrimitive } from "radix-ui";
import { mergeClassNames } from "../mergeClassNames";
import { Button } from "./button";
import { icons } from "./icons";
import { stopAtLayer, useFocusReturn } from "./modal-layer";

// Counts the DialogTitles inside a DialogContent: the hidden fallback title
// "Dialog" names the dialog only while the caller gives none, so that a
// dialog is labelled by its own title rather than by the fallback.
const TitleRegistry = createContext<((delta: number) => void) | null>(null);

export function Dialog(props: ComponentProps<typeof DialogPrimitive.Root>) {
  return <DialogPrimitive.Root data-slot="dialog" {...props} />;
}

export function DialogPortal(props: ComponentProps<typeof DialogPrimitive.Portal>) {
  return <DialogPrimitive.Portal data-slot="dialog-portal" {...props} />;
}

export function DialogOverlay({
  className,
  onWheel,
  ...props
}: ComponentProps<typeof DialogPrimitive.Overlay>) {
  return (
    <DialogPrimitive.Overlay
      data-slot="dialog-overlay"
      className={mergeClassNames("fixed inset-0 z-50 bg-black/50", className)}
      // The canvas below neither zooms nor pans.
      onWheel={stopAtLayer(onWheel)}
      {...props}
    />
  );
}

export function DialogContent({
  className,
  overlayClassName,
  children,
  showCloseButton = true,
  onWheel,
  onKeyDown,
  onOpenAutoFocus,
  onCloseAutoFocus,
  ...props
}: ComponentProps<typeof DialogPrimitive.Content> & {
  showCloseButton?: boolean;
  /** Classes for the backdrop behind the panel. */
  overlayClassName?: string;
}) {
  const [titleCount, setTitleCount] = useState(0);
  const registerTitle = useMemo(
    () => (delta: number) => setTitleCount((count) => count + delta),
    [],
  );
  const fallbackTitleId = useId();
  const focusReturn = useFocusReturn();
  const CloseIcon = icons.x;
  return (
    <DialogPortal>
      <DialogOverlay className={overlayClassName} />
      <DialogPrimitive.Content
        data-slot="dialog-content"
        aria-describedby={undefined}
        {...(titleCount === 0 && { "aria-labelledby": fallbackTitleId })}
        className={mergeClassNames(
          "fixed top-1/2 left-1/2 z-50 grid w-full max-w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 gap-4",
          "rounded-lg border bg-background p-6 shadow-lg outline-none sm:max-w-lg",
          className,
        )}
        onWheel={stopAtLayer(onWheel)}
        // Keys pressed in a dialog are its own, not the page's below.
        onKeyDown={stopAtLayer(onKeyDown)}
        onOpenAutoFocus={(event) => {
          focusReturn.remember();
          onOpenAutoFocus?.(event);
        }}
        onCloseAutoFocus={(event) => {
          onCloseAutoFocus?.(event);
          if (!event.defaultPrevented) focusReturn.restore(event);
        }}
        {...props}
      >
        {titleCount === 0 && (
          <span id={fallbackTitleId} className="sr-only">
            Dialog
          </span>
        )}
        <TitleRegistry.Provider value={registerTitle}>{children}</TitleRegistry.Provider>
        {showCloseButton && (
          <DialogPrimitive.Close
            data-slot="dialog-close"
            className={mergeClassNames(
              "absolute top-4 right-4 rounded-xs opacity-70 transition-opacity outline-none hover:opacity-100",
              "focus-visible:ring-2 focus-visible:ring-offset-2 focus-visible:ring-offset-background",
              "[&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4",
            )}
          >
            <CloseIcon />
            <span className="sr-only">Close</span>
          </DialogPrimitive.Close>
        )}
      </DialogPrimitive.Content>
    </DialogPortal>
  );
}

export function DialogHeader({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      data-slot="dialog-header"
      className={mergeClassNames("flex flex-col gap-2 text-center sm:text-left", className)}
      {...props}
    />
  );
}

export function DialogFooter({
  className,
  showCloseButton = false,
  children,
  ...props
}: ComponentProps<"div"> & { showCloseButton?: boolean }) {
  return (
    <div
      data-slot="dialog-footer"
      className={mergeClassNames(
        "flex flex-col-reverse gap-2 sm:flex-row sm:justify-end",
        className,
      )}
      {...props}
    >
      {children}
      {showCloseButton && (
        <DialogPrimitive.Close asChild>
          <Button variant="outline">Close</Button>
        </DialogPrimitive.Close>
      )}
    </div>
  );
}

export function DialogTitle({ className, ...props }: ComponentProps<typeof DialogPrimitive.Title>) {
  const registerTitle = useContext(TitleRegistry);
  useLayoutEffect(() => {
    if (!registerTitle) return;
    registerTitle(1);
    return () => registerTitle(-1);
  }, [registerTitle]);
  return (
    <DialogPrimitive.Title
      data-slot="dialog-title"
      className={mergeClassNames("text-lg leading-none font-semibold", className)}
      {...props}
    />
  );
}

export function DialogDescription({
  className,
  ...props
}: ComponentProps<typeof DialogPrimitive.Description>) {
  return (
    <DialogPrimitive.Description
      data-slot="dialog-description"
      className={mergeClassNames("text-sm text-muted-foreground", className)}
      {...props}
    />
  );
}
