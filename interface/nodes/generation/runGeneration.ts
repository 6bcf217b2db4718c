import { useSettingsStore } from "../../app/settingsStore";
import {
  projectNodeData,
  writeForRun,
  writeIntoProjectNode,
} from "../../editor/projects/runWrites";
import type { GenerationNodeData, NodeDataPatch, WorkflowNodeData } from "../../editor/types";
import { useWorkflowStore, type NodeRun } from "../../editor/workflowStore";
import { autoSaveGeneration } from "../../gallery/autoSaveGeneration";
import { lookupModelConfig } from "../../models/lookupModelConfig";
import type { ModelConfig } from "../../models/modelConfig";
import { modelRefId } from "../../models/modelRef";
import { isGenerationNodeKind } from "../../models/nodeKinds";
import { findPreset, presetsByNodeKind } from "../../models/presets";
import {
  falEndpointOf,
  falSubscribe,
  falUploadFile,
  missingFalKeyMessage,
  type FalSubscribeOptions,
  type FalRunResult,
} from "../fal/FalRunner";
import { GENERATION_FAILED } from "../fal/falTexts";
import { collectUpstreamInputs, linkedPrompt } from "./collectUpstreamInputs";
import { nodeModel, type GenerationRunRules, type OutputSave } from "./generationKind";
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
  upload: (value: string, signal?: AbortSignal) => Promise<string>;
  autoSave: typeof autoSaveGeneration;
};

export const falRunServices: RunServices = {
  subscribe: falSubscribe,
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

/**
 * Runs a generator node on Fal with the outputs wired into it: checks the
 * key and the prompt, uploads local media, runs the queue, and writes the
 * output, which is then saved. Everything after the start is written
 * through the run (`writeForRun`) into its own node of its own project,
 * also after the user left that workflow; a run stopped or replaced by a
 * newer one never touches the node again; a failure never leaves it "running".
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

  store.updateNode(nodeId, {
    runState: "running",
    progress: 0,
    errorMessage: null,
    lastSavedPath: null,
    ...rules.startPatch?.(data, model),
  });
  const run = store.beginNodeRun(nodeId);
  const { signal } = run.controller;
  const write = (patch: NodeDataPatch) => writeForRun(run, patch);

  try {
    // A Replicate model is refused here, before anything is uploaded.
    const modelEndpoint = falEndpointOf(model);
    const media = await gatherMediaValues(upstream.byPort, config, (value) =>
      rules.prepareMediaValue(value, { upload: services.upload, signal }),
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
    const result = await services.subscribe(endpoint, input, {
      logs: true,
      signal,
      onQueueUpdate: (status) => {
        const progress = rules.progressFor(status);
        if (progress !== null) write({ progress, runState: "running" });
      },
    });
    if (!useWorkflowStore.getState().isCurrentRun(run)) return;

    const outcome = rules.finish(result, { model, config, prompt, data });
    write({ runState: "success", progress: 1, ...outcome.patch });
    // The glow is for the workflow on screen, when it is the run's own.
    const workflow = useWorkflowStore.getState();
    if (workflow.id === run.projectId) workflow.pulseEdgesFromNode(nodeId);
    if (outcome.save) {
      void saveOutput(run, outcome.save, rules, services, {
        prompt,
        modelId: modelRefId(model),
      });
    }
  } catch (error) {
    write({ runState: "error", errorMessage: failureMessage(error) });
  } finally {
    useWorkflowStore.getState().endNodeRun(run);
  }
}
