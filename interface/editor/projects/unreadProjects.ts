import { create } from "zustand";
import type { WorkflowSummary } from "./workflowSummaries";

type UnreadProjects = {
  /**
   * The stored projects listed but not read yet, newest-modified first: what
   * their files say of them. Each leaves the list as its record comes into
   * the project store (or turns out not to be usable).
   */
  summaries: readonly WorkflowSummary[];
};

/**
 * The projects whose records are still being read at start. The first page
 * is drawn from their summaries; the project store never holds a summary.
 */
export const useUnreadProjects = create<UnreadProjects>()(() => ({ summaries: [] }));

type Reader = (id: string) => Promise<void>;
let reader: Reader | null = null;

/** Who reads a listed project's record on demand (the opened storage). */
export function setUnreadProjectReader(read: Reader | null): void {
  reader = read;
}

/** Whether the project is listed but its record is not in the project store yet. */
export function isUnread(id: string): boolean {
  return useUnreadProjects.getState().summaries.some((summary) => summary.id === id);
}

/**
 * Resolves once the project's record is in the project store, or it turned
 * out to be unusable or gone; at once for a project that is not waiting to
 * be read. Its record is read before the others still waiting.
 */
export function whenProjectRead(id: string): Promise<void> {
  if (!reader || !isUnread(id)) return Promise.resolve();
  return reader(id);
}

/**
 * Runs `act` once the project's record is in the project store: at once
 * (in the same turn) for a project not waiting to be read.
 */
export function afterProjectRead(id: string, act: () => void): void {
  if (!isUnread(id)) act();
  else void whenProjectRead(id).then(act);
}
