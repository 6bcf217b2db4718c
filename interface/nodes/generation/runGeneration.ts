import { useSettingsStore } from "../../app/settingsStore";
import {
  projectNodeData,
  writeForRun,
  writeIntoProjectNode,
} from "../../editor/projects/runWrites";
import type {
  FalJobRecord,
  GenerationNodeData,
  NodeDataPatch,
  WorkflowNodeData,
} from "../../editor/types";
import { useWorkflowStore, type NodeRun } from "../../editor/workflowStore";
import { autoSaveGeneration } from "../../gallery/autoSaveGeneration";
import { lookupModelConfig } from "../../models/lookupModelConfig";
import type { ModelConfig } from "../../models/modelConfig";
import { modelRefId } from "../../models/modelRef";
import { isGenerationNodeKind } from "../../models/nodeKinds";
import { findPreset, presetsByNodeKind } from "../../models/presets";
import {
  falEndpointOf,
  falFollow,
  falSubscribe,
  falUploadFile,
  missingFalKeyMessage,
  type FalFollowOptions,
  type FalSubscribeOptions,
  type FalRunResult,
} from "../fal/FalRunner";
import { GENERATION_FAILED } from "../fal/falTexts";
import { collectUpstreamInputs, linkedPrompt } from "./collectUpstreamInputs";
import {
  nodeModel,
  type GenerationRunRules,
  type OutputSave,
  type RunContext,
} from "./generationKind";
import { buildRunInput, gatherMediaValues } from "./runInput";

export const PROMPT_REQUIRED = "Please enter a prompt";
export const LINKED_PROMPT_EMPTY = "Connected text node is empty";

/** The outside calls of a run; tests give their own. */
export type RunServices = {
  subscribe: (
    endpointId: string,
    input: unknown,
    options: FalSubscribeOptions,
  ) => Promise<FalRunResult>;
  /** Follows a job submitted by an earlier page. */
  follow: (
    endpointId: string,
    requestId: string,
    options: FalFollowOptions,
  ) => Promise<FalRunResult>;
  upload: (value: string, signal?: AbortSignal) => Promise<string>;
  autoSave: typeof autoSaveGeneration;
};

export const falRunServices: RunServices = {
  subscribe: falSubscribe,
  follow: falFollow,
  upload: falUploadFile,
  autoSave: autoSaveGeneration,
};

/** Whether a configuration asks for a prompt; none known counts as asking. */
export function needsPrompt(config: ModelConfig | undefined): boolean {
  return !config || config.ports.some((port) => port.key === "prompt");
}

function asGenerationData(data: WorkflowNodeData | undefined): GenerationNodeData | undefined {
  return data && isGenerationNodeKind(data.kind) ? (data as GenerationNodeData) : undefined;
}

function generationData(nodeId: string): GenerationNodeData | undefined {
  return asGenerationData(
    useWorkflowStore.getState().nodes.find((node) => node.id === nodeId)?.data,
  );
}

function failureMessage(error: unknown): string {
  return error instanceof Error && error.message !== "" ? error.message : GENERATION_FAILED;
}

/**
 * Writes the saved paths once the save is done, whenever that is, if the
 * run's node still shows that output: in the open workflow or in its
 * project's stored record, whichever holds the project by then.
 */
async function saveOutput(
  run: NodeRun,
  save: OutputSave,
  rules: GenerationRunRules,
  services: RunServices,
  meta: { prompt: string; modelId: string },
): Promise<void> {
  const saved = await services.autoSave(run.nodeId, save.output, rules.mediaType, meta);
  if (!saved) return;
  const current = asGenerationData(projectNodeData(run.projectId, run.nodeId));
  if (current && save.stillShown(current)) {
    writeIntoProjectNode(run.projectId, run.nodeId, save.savedPatch(saved.filePath));
  }
}

/** What the queue part of a run is given: its signal and the listener of its queue updates. */
export type QueueWatch = Pick<FalSubscribeOptions, "logs" | "signal" | "onQueueUpdate">;

/**
 * Carries a run that has started (the node is "running", `run` registered)
 * to its end: `job` gets the run's job done on the queue and gives its
 * result; the result is written and saved, a failure written as the node's
 * error. Everything is written through the run (`writeForRun`) into its
 * own node of its own project, also after the user left that workflow; a
 * run stopped or replaced by a newer one never touches the node again; a
 * failure never leaves it "running". A run started here and one picked up
 * again after the page or the app was gone end the same way.
 */
export async function carryRun(
  run: NodeRun,
  rules: GenerationRunRules,
  services: RunServices,
  context: RunContext,
  job: (watch: QueueWatch) => Promise<FalRunResult>,
): Promise<void> {
  const write = (patch: NodeDataPatch) => writeForRun(run, patch);
  try {
    const result = await job({
      logs: true,
      signal: run.controller.signal,
      onQueueUpdate: (status) => {
        const progress = rules.progressFor(status);
        if (progress !== null) write({ progress, runState: "running" });
      },
    });
    if (!useWorkflowStore.getState().isCurrentRun(run)) return;

    const outcome = rules.finish(result, context);
    write({ runState: "success", progress: 1, falJob: null, ...outcome.patch });
    // The glow is for the workflow on screen, when it is the run's own.
    const workflow = useWorkflowStore.getState();
    if (workflow.id === run.projectId) workflow.pulseEdgesFromNode(run.nodeId);
    if (outcome.save) {
      void saveOutput(run, outcome.save, rules, services, {
        prompt: context.prompt,
        modelId: modelRefId(context.model),
      });
    }
  } catch (error) {
    write({ runState: "error", errorMessage: failureMessage(error), falJob: null });
  } finally {
    useWorkflowStore.getState().endNodeRun(run);
  }
}

/**
 * Runs a generator node on Fal with the outputs wired into it: checks the
 * key and the prompt, uploads local media, submits the job and follows it
 * (`carryRun`). As soon as the queue has accepted the job, its request id
 * goes into the node (`falJob`), and so into the project's stored record,
 * so that a later page can pick the run up again if this one is gone before
 * the job ends.
 */
export async function runGeneration(
  nodeId: string,
  rules: GenerationRunRules,
  services: RunServices = falRunServices,
): Promise<void> {
  const store = useWorkflowStore.getState();
  const data = generationData(nodeId);
  if (!data || data.runState === "running") return;

  if (!useSettingsStore.getState().falApiKey) {
    store.updateNode(nodeId, { runState: "error", errorMessage: missingFalKeyMessage() });
    return;
  }

  const model = nodeModel(data, rules.nodeKind);
  const config = lookupModelConfig(model);
  // Upstream values are read once, here; later changes do not reach the run.
  const upstream = collectUpstreamInputs(nodeId, store.nodes, store.edges, config?.ports ?? []);
  const linked = linkedPrompt(upstream);
  const inputs = data.inputs ?? {};
  const typed = typeof inputs.prompt === "string" ? inputs.prompt : "";
  const prompt = (linked ?? typed).trim();
  if (needsPrompt(config) && prompt === "") {
    store.updateNode(nodeId, {
      runState: "error",
      errorMessage: linked !== null ? LINKED_PROMPT_EMPTY : PROMPT_REQUIRED,
    });
    return;
  }

  const run = store.beginNodeRun(nodeId);
  // Into the stored record too, at once: a page gone before the queue has
  // the job leaves the node stored "running" with no job, which the next
  // page reports as a run it cannot pick up.
  writeIntoProjectNode(run.projectId, nodeId, {
    runState: "running",
    progress: 0,
    errorMessage: null,
    lastSavedPath: null,
    falJob: null,
    ...rules.startPatch?.(data, model),
  });

  await carryRun(run, rules, services, { model, config, prompt, data }, async (watch) => {
    // A Replicate model is refused here, before anything is uploaded.
    const modelEndpoint = falEndpointOf(model);
    const media = await gatherMediaValues(upstream.byPort, config, (value) =>
      rules.prepareMediaValue(value, { upload: services.upload, signal: run.controller.signal }),
    );
    const input = buildRunInput({
      config,
      preset: findPreset(presetsByNodeKind[rules.nodeKind], model),
      inputs,
      prompt,
      byPort: upstream.byPort,
      media,
      beforeWiredValues: rules.beforeWiredValues,
      afterWiredValues: rules.afterWiredValues,
    });
    const endpoint = rules.chooseEndpoint({ config, modelEndpoint, media });
    return services.subscribe(endpoint, input, {
      ...watch,
      onSubmitted: (requestId) => {
        const job: FalJobRecord = {
          projectId: run.projectId,
          nodeId,
          endpoint,
          requestId,
          prompt,
          submittedAt: Date.now(),
        };
        writeForRun(run, { runState: "running", falJob: job });
      },
    });
  });
}
