import { useProjectStore } from "../editor/projects/projectStore";
import type { ProjectRecord } from "../editor/types";
import { isGenerationNodeKind } from "../models/nodeKinds";

/** Whether a stored project (of those given, else of the store) has a generator node saved while it was running. */
export function hasStoredRuns(
  projects: readonly ProjectRecord[] = useProjectStore.getState().projects,
): boolean {
  return projects.some((project) =>
    project.nodes.some(
      (node) => isGenerationNodeKind(node.data?.kind) && node.data.runState === "running",
    ),
  );
}

/**
 * At start, as the stored projects are read (those given, else the store's):
 * the runs a page gone since left going are picked up again
 * (nodes/generation/resumeRuns.ts). The run code is fetched only when there
 * is such a run, and the first page waits for it with the records it is
 * drawn with, so that a project opened on it finds its runs registered.
 */
export async function pickUpStoredRuns(projects?: readonly ProjectRecord[]): Promise<void> {
  if (!hasStoredRuns(projects)) return;
  try {
    const [{ resumeStoredRuns }, { runRulesByKind }] = await Promise.all([
      import("../nodes/generation/resumeRuns"),
      import("../nodes/runRulesByKind"),
    ]);
    resumeStoredRuns({ rulesByKind: runRulesByKind });
  } catch (err) {
    console.error("[runs] the runs left going could not be picked up:", err);
  }
}
