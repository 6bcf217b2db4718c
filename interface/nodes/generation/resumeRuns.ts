import { useSettingsStore, whenApiKeysLoaded } from "../../app/settingsStore";
import { useProjectStore } from "../../editor/projects/projectStore";
import { writeIntoProjectNode } from "../../editor/projects/runWrites";
import type {
  FalJobRecord,
  GenerationNodeData,
  NodeDataPatch,
  WorkflowNode,
} from "../../editor/types";
import { runControllersOf, useWorkflowStore } from "../../editor/workflowStore";
import { lookupModelConfig } from "../../models/lookupModelConfig";
import { isGenerationNodeKind, type GenerationNodeKind } from "../../models/nodeKinds";
import { missingFalKeyMessage } from "../fal/FalRunner";
import { throwIfStopped } from "../fal/falHttpError";
import { RUN_NOT_PICKED_UP } from "../fal/falTexts";
import { nodeModel, type GenerationRunRules } from "./generationKind";
import { carryRun, falRunServices, type RunServices } from "./runGeneration";

/** A node stored "running" whose job the queue had not accepted yet: there is nothing to follow. */
export const NOT_ACCEPTED_MESSAGE = `${RUN_NOT_PICKED_UP}: it ended before the Fal queue accepted its job`;

/** Stored "running" as a copy of another node's run (a duplicated node or project): not its own. */
const copiedRunPatch: NodeDataPatch = {
  runState: "idle",
  progress: 0,
  errorMessage: null,
  falJob: null,
};

const nonEmptyText = (value: unknown): value is string => typeof value === "string" && value !== "";

function isFalJobRecord(value: unknown): value is FalJobRecord {
  const job = value as Partial<FalJobRecord> | null;
  return (
    typeof job === "object" &&
    job !== null &&
    nonEmptyText(job.projectId) &&
    nonEmptyText(job.nodeId) &&
    nonEmptyText(job.endpoint) &&
    nonEmptyText(job.requestId) &&
    typeof job.prompt === "string" &&
    typeof job.submittedAt === "number" &&
    Number.isFinite(job.submittedAt)
  );
}

/** What a node stored "running" holds: its own job to follow, a copy of another's, or nothing. */
export type StoredRun =
  { kind: "job"; job: FalJobRecord } | { kind: "copy" } | { kind: "not-accepted" };

/** A record that names no job to follow (none yet, or damaged) counts as none. */
export function storedRunOf(
  data: GenerationNodeData,
  projectId: string,
  nodeId: string,
): StoredRun {
  const job = data.falJob;
  if (!isFalJobRecord(job)) return { kind: "not-accepted" };
  const own = job.projectId === projectId && job.nodeId === nodeId;
  return own ? { kind: "job", job } : { kind: "copy" };
}

type Services = {
  rulesByKind: Readonly<Record<GenerationNodeKind, GenerationRunRules>>;
  run?: RunServices;
  /** Settles once the Fal key has been read at start. */
  keysLoaded?: Promise<void>;
};

function followAgain(
  projectId: string,
  nodeId: string,
  data: GenerationNodeData,
  job: FalJobRecord,
  rules: GenerationRunRules,
  services: RunServices,
  keysLoaded: Promise<void>,
): Promise<void> {
  const run = useWorkflowStore.getState().beginNodeRun(nodeId, projectId);
  const model = nodeModel(data, rules.nodeKind);
  const context = { model, config: lookupModelConfig(model), prompt: job.prompt, data };
  return carryRun(run, rules, services, context, async (watch) => {
    await keysLoaded;
    throwIfStopped(watch.signal);
    if (!useSettingsStore.getState().falApiKey) {
      throw new Error(`${RUN_NOT_PICKED_UP}: ${missingFalKeyMessage()}`);
    }
    return services.follow(job.endpoint, job.requestId, {
      ...watch,
      submittedAt: job.submittedAt,
    });
  });
}

/**
 * Picks up the runs that a page gone since (a crash, a reload, a quit) left
 * going, in every stored project: each generator node stored "running" with
 * its own job is run again from that job on (followed to its end, its result
 * written into its node and saved, as any run), registered like a run of
 * this page so that its Stop, a newer run or the node's deletion refuse it.
 * One whose job the queue had not accepted yet ends "error" saying so; a
 * copy of another node's run goes back to idle. Nodes whose run goes on in
 * this page are left alone. Gives the runs picked up, each settling at its end.
 */
export function resumeStoredRuns({
  rulesByKind,
  run: services = falRunServices,
  keysLoaded = whenApiKeysLoaded(),
}: Services): Promise<void>[] {
  const workflow = useWorkflowStore.getState();
  const runs: Promise<void>[] = [];
  for (const project of useProjectStore.getState().projects) {
    const nodes: WorkflowNode[] = workflow.id === project.id ? workflow.nodes : project.nodes;
    const live = runControllersOf(useWorkflowStore.getState(), project.id);
    for (const { id, data } of nodes) {
      if (!isGenerationNodeKind(data?.kind) || data.runState !== "running") continue;
      if (Object.hasOwn(live, id)) continue;
      const generation = data as GenerationNodeData;
      const stored = storedRunOf(generation, project.id, id);
      if (stored.kind === "job") {
        const rules = rulesByKind[generation.kind];
        runs.push(followAgain(project.id, id, generation, stored.job, rules, services, keysLoaded));
      } else if (stored.kind === "copy") {
        writeIntoProjectNode(project.id, id, copiedRunPatch);
      } else {
        writeIntoProjectNode(project.id, id, {
          runState: "error",
          errorMessage: NOT_ACCEPTED_MESSAGE,
        });
      }
    }
  }
  return runs;
}
