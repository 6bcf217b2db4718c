import { clsx, type ClassValue } from "clsx";
import { extendTailwindMerge } from "tailwind-merge";

export type { ClassValue };

// The colour tokens of styles.css. Registering them tells the merger that
// `text-text-muted` is a colour (it conflicts with `text-text-body`, not with
// `text-xs`), whatever the merger would guess from the bare name.
const themeColors = [
  "primary",
  "primary-hover",
  "background",
  "surface",
  "surface-node",
  "border",
  "border-hover",
  "destructive",
  "text-heading",
  "text-body",
  "text-muted",
  "popover",
  "popover-foreground",
  "accent",
  "accent-foreground",
  "muted",
  "muted-foreground",
];

const mergeTailwind = extendTailwindMerge({
  extend: {
    theme: {
      color: themeColors,
      text: ["xs", "sm", "base", "lg"],
    },
  },
});

/**
 * Joins class values (strings, lists, `{ class: condition }` objects) and,
 * of two utilities that set the same property, keeps only the later one, so
 * a caller's `className` passed last overrides a widget's default.
 */
export function mergeClassNames(...inputs: ClassValue[]): string {
  return mergeTailwind(clsx(inputs));
}
