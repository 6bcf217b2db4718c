import { useEffect } from "react";

/**
 * The query key the shell adds to the page it loads again after the page's
 * web process died; its value says why ("crash", or "memory" when the system
 * ended it for its memory).
 */
export const RELOADED_AFTER_KEY = "reloaded-after";

export type PageCrash = "crash" | "memory";

/** How long the notice stays. */
export const CRASH_NOTICE_MS = 8000;

/**
 * Takes the shell's mark off the address of a page reloaded after a crash,
 * before the router reads the location (this module is the start-up
 * script's second import), so that the user is told once: the page's own
 * address never carries it further. Gives why the page was reloaded, or null.
 */
export function takeCrashMark(location: Location, history: History): PageCrash | null {
  const params = new URLSearchParams(location.search);
  if (!params.has(RELOADED_AFTER_KEY)) return null;
  const crash: PageCrash = params.get(RELOADED_AFTER_KEY) === "memory" ? "memory" : "crash";
  params.delete(RELOADED_AFTER_KEY);
  const search = params.toString();
  history.replaceState(
    history.state,
    "",
    `${location.pathname}${search ? `?${search}` : ""}${location.hash}`,
  );
  return crash;
}

let untold = takeCrashMark(window.location, window.history);

/** The notice's title for a reload after `crash`. */
export function crashNoticeTitle(crash: PageCrash): string {
  return crash === "memory"
    ? "The page ran out of memory and was reloaded"
    : "The page crashed and was reloaded";
}

/** Once per page reloaded after a crash: says so in a toast. */
export function useCrashNotice(): void {
  useEffect(() => {
    const crash = untold;
    untold = null;
    if (!crash) return;
    // The toast library is not in the start-up script; the toaster shows a
    // toast made before it mounted.
    void import("sonner").then(({ toast }) =>
      toast.warning(crashNoticeTitle(crash), {
        description: "Your saved workflows and history are kept.",
        duration: CRASH_NOTICE_MS,
      }),
    );
  }, []);
}
