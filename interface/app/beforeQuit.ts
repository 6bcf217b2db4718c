/** Stores something the page holds and has not stored yet (a pending save). */
export type QuitFlush = () => void;

declare global {
  interface Window {
    /**
     * Called by the shell before the app quits (its window closed, or the
     * process asked to end); the app quits once the promise settles, or
     * after a few seconds without an answer. The shell calls it only when
     * the page has set it: it injects nothing of its own.
     */
    __vellarionBeforeQuit?: () => Promise<void>;
  }
}

const flushes = new Set<QuitFlush>();

/** How long a quit the page asks for itself waits for its writes, as the shell waits. */
export const storeBeforeQuitLimitMs = 3000;

/**
 * Has `flush` run when the app is about to quit, until the returned
 * function is called. The writes it starts are waited for.
 */
export function flushBeforeQuit(flush: QuitFlush): () => void {
  flushes.add(flush);
  return () => {
    flushes.delete(flush);
  };
}

/**
 * Lets the shell ask the page to store what it holds before the app quits:
 * every registered flush runs, then `writesEnded` is awaited (it resolves
 * once the writes under way, those just started included, have ended).
 */
export function installBeforeQuit(writesEnded: () => Promise<unknown>): void {
  window.__vellarionBeforeQuit = async () => {
    for (const flush of [...flushes]) {
      try {
        flush();
      } catch (err) {
        console.error("[quit] could not store before quitting:", err);
      }
    }
    await writesEnded();
  };
}

/**
 * Stores what the page holds before a quit the page itself asks for (the
 * restart into an installed update), which the shell does not stop for:
 * resolves once the writes have ended, or after a few seconds without them.
 */
export async function storeBeforeQuit(): Promise<void> {
  const store = window.__vellarionBeforeQuit;
  if (!store) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, storeBeforeQuitLimitMs);
  });
  try {
    await Promise.race([store().catch(() => {}), limit]);
  } finally {
    clearTimeout(timer);
  }
}
