import type { ComponentProps, CSSProperties, ReactNode } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { Button } from "../../app/ui/button";
import { icons, type IconComponent } from "../../app/ui/icons";
import { useHoverContentHeld } from "../nodeHover";
import { stopPointerDown } from "./stopPointerDown";

// Squares of 8 px in rgb(55, 65, 81) at 20 % on transparent, a 16 px tile,
// drawn from a 32 px picture so that it stays sharp at larger interface
// scales. A bitmap, not a gradient or an SVG: the web view repeats a decoded
// bitmap cheaply, where it draws a gradient pattern or an SVG picture again
// for every node at every frame, most of a frame's cost on a canvas of many
// nodes. The strength is in the colour, not in an opacity, which would paint
// each checkerboard into a layer of its own.
const checkerTile =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAOElEQVR42u3QMQ0AMAwDQXPq0DkQwp9MQWTI0LP0+8m51WdSpgMAAAAAAABYB3gQAAAAAADge8ADekD4ECcz5hUAAAAASUVORK5CYII=";
const checkerboard: CSSProperties = {
  backgroundImage: `url("${checkerTile}")`,
  backgroundSize: "1rem 1rem",
};

/** A non-empty text, else null: stored node data may hold anything. */
export function textOrNull(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/**
 * The picture area of an image or video body: its aspect ratio, over a
 * faint checkerboard. It rounds itself to the body's corners, so that the
 * body need not clip what it holds (clipping to rounded corners is costly
 * to paint on a canvas of many nodes). The checkerboard is its own
 * background and nothing in it is positioned, so that the area is no
 * paint layer of its own (see `stack-parts`); `positioned` places it for a
 * part laid over its media.
 */
export function PreviewArea({
  aspectRatio,
  positioned = false,
  children,
  ...props
}: ComponentProps<"div"> & { aspectRatio: string; positioned?: boolean }) {
  return (
    <div
      {...props}
      className={mergeClassNames(
        "flex w-full items-center justify-center rounded-[inherit]",
        positioned && "relative",
      )}
      style={{ aspectRatio, ...checkerboard }}
    >
      {children}
    </div>
  );
}

/** A picture or clip filling the preview's width, kept within its box. */
export const previewMediaClass = "block h-auto max-h-full w-full rounded-[inherit] object-contain";

/** The mark at the top left while the output is saved (emerald unless the kind says). */
export function SavedMark({ className = "text-emerald-400" }: { className?: string }) {
  const Check = icons["circle-check-big"];
  return (
    <span
      data-testid="saved-mark"
      title="Saved"
      className={mergeClassNames(
        "pointer-events-none z-10 m-2 self-start justify-self-start",
        className,
      )}
    >
      <Check className="size-4" />
    </span>
  );
}

/**
 * The row of round buttons at the top right, shown while the node is
 * hovered; only once the node holds its hover-only content. Hidden, it has
 * no box; it fades in whenever it appears and out before its box goes.
 */
export function HoverButtons({ children }: { children: ReactNode }) {
  if (!useHoverContentHeld()) return null;
  return (
    <div className="z-10 m-2 hidden gap-1.5 self-start justify-self-end opacity-0 transition-[opacity,display] transition-discrete duration-200 group-hover/node:flex group-hover/node:opacity-100 starting:opacity-0">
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

/** The large faint icon of a body with nothing to show, in the middle of the part it fills. */
export function EmptyPreview({ icon: Icon }: { icon: IconComponent }) {
  return (
    <div className="flex items-center justify-center self-stretch">
      <Icon className="size-12 text-zinc-400/30" />
    </div>
  );
}
