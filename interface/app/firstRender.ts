import { useEffect } from "react";

declare global {
  interface Window {
    // Milliseconds since navigation start at which the interface first
    // rendered; the start-up benchmark reads it.
    __vellarionFirstRender?: number;
  }
}

/** Records the time of the interface's first render, once per page load. */
export function useFirstRenderMark(): void {
  useEffect(() => {
    if (window.__vellarionFirstRender === undefined) {
      window.__vellarionFirstRender = performance.now();
    }
  }, []);
}
