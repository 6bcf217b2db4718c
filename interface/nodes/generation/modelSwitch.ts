import type { GenerationNodeData } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { applyPatch, sizePatchKeys } from "../../models/inputPatch";
import { lookupModelConfig } from "../../models/lookupModelConfig";
import type { ModelInputs, ModelPreset } from "../../models/modelConfig";
import type { ModelRef, ProviderModelRef } from "../../models/modelRef";
import { parseModelString } from "../../models/modelString";
import { findPreset, presetsByNodeKind } from "../../models/presets";
import { nodeModel, type GenerationRunRules } from "./generationKind";

export type ModelSwitch = {
  model: ProviderModelRef;
  inputs: ModelInputs;
  /** Handles of the old model that the new one lacks: the edges into them go. */
  removedHandles: string[];
};

const handlesOf = (model: ModelRef) =>
  (lookupModelConfig(model)?.ports ?? []).map((port) => `port:${port.key}`);

/**
 * What a switch to the model named by `value` changes: the old preset's size
 * inputs go, the new preset's defaults and first size option come in, and
 * the handles the new model has not (all of them, while its configuration is
 * not known) lose their edges. Nothing for a text that names no model.
 */
export function planModelSwitch(
  presets: readonly ModelPreset[],
  current: ModelRef,
  inputs: ModelInputs,
  value: string,
): ModelSwitch | null {
  const model = parseModelString(value);
  if (!model) return null;
  const oldPreset = findPreset(presets, current);
  const newPreset = findPreset(presets, model);
  let next: ModelInputs = { ...inputs };
  for (const key of sizePatchKeys(oldPreset?.size)) delete next[key];
  if (newPreset?.defaults) next = applyPatch(next, newPreset.defaults);
  const firstSize = newPreset?.size?.options[0];
  if (firstSize) next = applyPatch(next, firstSize.patch);
  const kept = new Set(handlesOf(model));
  return { model, inputs: next, removedHandles: handlesOf(current).filter((h) => !kept.has(h)) };
}

/** Switches a generator node to the model named by a model string (the menus' values). */
export function changeNodeModel(nodeId: string, rules: GenerationRunRules, value: string): void {
  const store = useWorkflowStore.getState();
  const data = store.nodes.find((node) => node.id === nodeId)?.data as
    GenerationNodeData | undefined;
  if (!data) return;
  const change = planModelSwitch(
    presetsByNodeKind[rules.nodeKind],
    nodeModel(data, rules.nodeKind),
    data.inputs ?? {},
    value,
  );
  if (!change) return;
  if (change.removedHandles.length > 0) store.removeEdgesForHandles(nodeId, change.removedHandles);
  store.updateNode(nodeId, {
    model: change.model,
    inputs: change.inputs,
    ...rules.modelSwitchPatch,
  });
}
