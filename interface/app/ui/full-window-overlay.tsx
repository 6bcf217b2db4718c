import { useRef, type ComponentProps, type RefObject } from "react";
import { Dialog as DialogPrimitive } from "radix-ui";
import { mergeClassNames } from "../mergeClassNames";
import { stopAtLayer, useFocusReturn } from "./modal-layer";

export type FullWindowOverlayProps = Omit<
  ComponentProps<typeof DialogPrimitive.Content>,
  "title" | "onOpenAutoFocus" | "onCloseAutoFocus"
> & {
  /** Names the dialog for assistive technology; not shown. */
  title: string;
  onClose: () => void;
  /** Takes the focus when the overlay opens; else the overlay itself does. */
  initialFocus?: RefObject<HTMLElement | null>;
};

/**
 * A modal layer over the whole window, drawn into the page's body while it
 * is shown: a dialog (the canvas's keys stay off), holding the focus until it
 * closes and then handing it back; Escape anywhere closes it. No event inside
 * reaches the component that shows it. What a press on the layer does is the
 * caller's.
 */
export function FullWindowOverlay({
  title,
  onClose,
  initialFocus,
  className,
  children,
  onKeyDown,
  onPointerDown,
  onMouseDown,
  onClick,
  onDoubleClick,
  onContextMenu,
  onWheel,
  ...props
}: FullWindowOverlayProps) {
  const layerRef = useRef<HTMLDivElement>(null);
  const focusReturn = useFocusReturn();
  return (
    <DialogPrimitive.Root
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
    >
      <DialogPrimitive.Portal>
        <DialogPrimitive.Content
          ref={layerRef}
          data-slot="full-window-overlay"
          aria-label={title}
          aria-describedby={undefined}
          className={mergeClassNames(
            "nodrag nopan nowheel fixed inset-0 flex items-center justify-center outline-none",
            className,
          )}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            focusReturn.remember();
            (initialFocus?.current ?? layerRef.current)?.focus();
          }}
          onCloseAutoFocus={focusReturn.restore}
          onKeyDown={stopAtLayer(onKeyDown)}
          onPointerDown={stopAtLayer(onPointerDown)}
          onMouseDown={stopAtLayer(onMouseDown)}
          onClick={stopAtLayer(onClick)}
          onDoubleClick={stopAtLayer(onDoubleClick)}
          onContextMenu={stopAtLayer(onContextMenu)}
          onWheel={stopAtLayer(onWheel)}
          {...props}
        >
          {children}
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
