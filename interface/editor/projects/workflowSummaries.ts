import type { ProjectRecord } from "../types";

/** What the home page shows of a workflow: its card's content. */
export type WorkflowSummary = {
  id: string;
  name: string;
  createdAt: number;
  lastModified: number;
  nodeCount: number;
};

// One summary per record object: a record that did not change gives the same
// summary, so its card is not drawn again.
const summaries = new WeakMap<ProjectRecord, WorkflowSummary>();

export function summaryOf(record: ProjectRecord): WorkflowSummary {
  let summary = summaries.get(record);
  if (!summary) {
    summary = {
      id: record.id,
      name: record.name,
      createdAt: record.createdAt,
      lastModified: record.lastModified,
      nodeCount: Array.isArray(record.nodes) ? record.nodes.length : 0,
    };
    summaries.set(record, summary);
  }
  return summary;
}

/** Whether two summaries show the same (the card's drawing depends on nothing else). */
export function sameSummary(a: WorkflowSummary, b: WorkflowSummary): boolean {
  return (
    a === b ||
    (a.id === b.id &&
      a.name === b.name &&
      a.lastModified === b.lastModified &&
      a.nodeCount === b.nodeCount)
  );
}

/**
 * Two lists each newest-modified first, as one (the first list's on equal
 * times, each list keeping its own order).
 */
export function mergeNewestFirst<T extends { lastModified: number }>(
  first: readonly T[],
  second: readonly T[],
): T[] {
  if (second.length === 0) return first.slice();
  if (first.length === 0) return second.slice();
  const merged: T[] = [];
  let i = 0;
  let j = 0;
  while (i < first.length && j < second.length) {
    if (second[j]!.lastModified > first[i]!.lastModified) merged.push(second[j++]!);
    else merged.push(first[i++]!);
  }
  while (i < first.length) merged.push(first[i++]!);
  while (j < second.length) merged.push(second[j++]!);
  return merged;
}
