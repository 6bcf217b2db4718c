import { useSyncExternalStore } from "react";

// The grid's columns by window width, as the style sheet's breakpoints set
// them (a media query's rem is the browser's 16 px, whatever the interface
// scale): 2, then 3 from 64 rem, 4 from 80 rem and 5 from 96 rem.
const BREAKPOINTS: readonly [query: string, columns: number][] = [
  ["(min-width: 96rem)", 5],
  ["(min-width: 80rem)", 4],
  ["(min-width: 64rem)", 3],
];
const NARROWEST = 2;

function queries(): MediaQueryList[] | null {
  if (typeof window.matchMedia !== "function") return null;
  return BREAKPOINTS.map(([query]) => window.matchMedia(query));
}

function columns(): number {
  const lists = queries();
  if (!lists) return NARROWEST;
  const index = lists.findIndex((list) => list.matches);
  return index < 0 ? NARROWEST : BREAKPOINTS[index]![1];
}

function subscribe(onChange: () => void): () => void {
  const lists = queries() ?? [];
  for (const list of lists) list.addEventListener("change", onChange);
  return () => {
    for (const list of lists) list.removeEventListener("change", onChange);
  };
}

/** How many cards a row of the home page's grid holds at the window's width. */
export function useGridColumns(): number {
  return useSyncExternalStore(subscribe, columns);
}
