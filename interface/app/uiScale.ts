import { useEffect } from "react";

/** The interface scale choices that the settings page offers, smallest first. */
export const uiScaleOptions = [
  { value: 0.75, label: "75%" },
  { value: 0.85, label: "85%" },
  { value: 0.9, label: "90%" },
  { value: 1, label: "100%" },
  { value: 1.1, label: "110%" },
  { value: 1.15, label: "115%" },
  { value: 1.25, label: "125%" },
  { value: 1.5, label: "150%" },
] as const;

const smallestScale = uiScaleOptions[0].value;
const largestScale = uiScaleOptions[uiScaleOptions.length - 1]!.value;

/**
 * The scale to draw with for a stored value: anything that is not a finite
 * positive number counts as 100 %, and the rest is held within the offered
 * choices, so a damaged setting can never shrink the interface to nothing.
 */
export function effectiveUiScale(stored: unknown): number {
  if (typeof stored !== "number" || !Number.isFinite(stored) || stored <= 0) return 1;
  return Math.min(largestScale, Math.max(smallestScale, stored));
}

/**
 * Scales the interface by sizing the document's root font: every size of the
 * theme is in rem, so the whole layout grows or shrinks with it while the
 * page's coordinates stay plain CSS pixels. A CSS transform or `zoom` on an
 * ancestor would leave pointer positions and element rectangles in different
 * units, and the graph canvas computes drags, pans and connections from both.
 */
export function applyUiScale(scale: number, root: HTMLElement = document.documentElement): void {
  root.style.fontSize = scale === 1 ? "" : `${Math.round(scale * 10000) / 100}%`;
}

/** Applies the stored interface scale while the caller is mounted. */
export function useUiScale(stored: unknown): void {
  const scale = effectiveUiScale(stored);
  useEffect(() => {
    applyUiScale(scale);
    return () => applyUiScale(1);
  }, [scale]);
}
