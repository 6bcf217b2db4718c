import type { ComponentProps, CSSProperties, ReactNode } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { Button } from "../../app/ui/button";
import { icons, type IconComponent } from "../../app/ui/icons";
import { stopPointerDown } from "./stopPointerDown";

// Squares of 8 px in rgb(55, 65, 81) on transparent, a 16 px tile.
const checkerboard: CSSProperties = {
  backgroundImage:
    "conic-gradient(rgb(55 65 81) 25%, transparent 0 50%, rgb(55 65 81) 0 75%, transparent 0)",
  backgroundSize: "1rem 1rem",
};

/** A non-empty text, else null: stored node data may hold anything. */
export function textOrNull(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/** The picture area of an image or video body: its aspect ratio, over a faint checkerboard. */
export function PreviewArea({
  aspectRatio,
  children,
  ...props
}: ComponentProps<"div"> & { aspectRatio: string }) {
  return (
    <div
      {...props}
      className="relative flex w-full items-center justify-center"
      style={{ aspectRatio }}
    >
      <div
        aria-hidden
        className="pointer-events-none absolute inset-0 opacity-20"
        style={checkerboard}
      />
      {children}
    </div>
  );
}

/** A picture or clip filling the preview's width, kept within its box. */
export const previewMediaClass = "relative block h-auto max-h-full w-full object-contain";

/** The mark at the top left while the output is saved (emerald unless the kind says). */
export function SavedMark({ className = "text-emerald-400" }: { className?: string }) {
  const Check = icons["circle-check-big"];
  return (
    <span
      data-testid="saved-mark"
      title="Saved"
      className={mergeClassNames("pointer-events-none absolute top-2 left-2 z-10", className)}
    >
      <Check className="size-4" />
    </span>
  );
}

/** The row of round buttons at the top right, shown while the node is hovered. */
export function HoverButtons({ children }: { children: ReactNode }) {
  return (
    <div className="absolute top-2 right-2 z-10 flex gap-1.5 opacity-0 transition-opacity duration-200 group-hover/node:opacity-100">
      {children}
    </div>
  );
}

export function RoundButton({
  title,
  icon: Icon,
  disabled,
  onClick,
  className,
}: {
  title: string;
  icon: IconComponent;
  disabled: boolean;
  onClick: () => void;
  className?: string;
}) {
  return (
    <Button
      variant="secondary"
      size="icon-xs"
      title={title}
      aria-label={title}
      disabled={disabled}
      className={mergeClassNames("nodrag nopan rounded-full bg-black/60 text-zinc-200", className)}
      onPointerDown={stopPointerDown}
      onClick={onClick}
    >
      <Icon />
    </Button>
  );
}

/** The large faint icon of a body with nothing to show. */
export function EmptyPreview({ icon: Icon }: { icon: IconComponent }) {
  return (
    <div className="absolute inset-0 flex items-center justify-center">
      <Icon className="size-12 text-zinc-400 opacity-30" />
    </div>
  );
}
