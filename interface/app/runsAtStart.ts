import { useProjectStore } from "../editor/projects/projectStore";
import { isGenerationNodeKind } from "../models/nodeKinds";

/** Whether a stored project has a generator node saved while it was running. */
export function hasStoredRuns(): boolean {
  return useProjectStore
    .getState()
    .projects.some((project) =>
      project.nodes.some(
        (node) => isGenerationNodeKind(node.data?.kind) && node.data.runState === "running",
      ),
    );
}

/**
 * At start, once the stored projects are read: the runs a page gone since
 * left going are picked up again (nodes/generation/resumeRuns.ts). The run
 * code is fetched only when there is such a run, and the first page waits
 * for it, so that a project opened on it finds its runs registered.
 */
export async function pickUpStoredRuns(): Promise<void> {
  if (!hasStoredRuns()) return;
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
