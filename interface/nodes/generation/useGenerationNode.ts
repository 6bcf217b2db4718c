import { useUpdateNodeInternals } from "@xyflow/react";
import { useCallback, useEffect, useMemo, useRef } from "react";
import { useSettingsStore } from "../../app/settingsStore";
import type {
  GenerationNodeData,
  GenerationNodeKind,
  WorkflowEdge,
  WorkflowNode,
} from "../../editor/types";
import { useGraphRead } from "../../editor/useGraphRead";
import { stopNodeRun } from "../../editor/projects/runWrites";
import { lookupModelConfig } from "../../models/lookupModelConfig";
import type { ModelPort } from "../../models/modelConfig";
import { modelRefLabel } from "../../models/modelRef";
import { findPreset, presetsByNodeKind } from "../../models/presets";
import { useModelSchema } from "../../models/useModelSchema";
import { collectUpstreamInputs, linkedPrompt, type UpstreamInputs } from "./collectUpstreamInputs";
import { nodeModel, type GenerationRunRules } from "./generationKind";
import { changeNodeModel } from "./modelSwitch";
import { needsPrompt, runGeneration } from "./runGeneration";

const noPorts: readonly ModelPort[] = [];

/**
 * A generator node's model, its configuration (fetched once when not
 * known yet) and preset, and its input ports; when the ports change, the
 * canvas measures the node's handles again. Both faces of a node use it.
 */
export function useNodeModel(id: string, data: GenerationNodeData, nodeKind: GenerationNodeKind) {
  const model = nodeModel(data, nodeKind);
  const arrivals = useModelSchema(model);
  // Looked up again when a fetched description arrives.
  const config = useMemo(() => lookupModelConfig(model), [model, arrivals]);
  const presets = presetsByNodeKind[nodeKind];
  const preset = useMemo(() => findPreset(presets, model), [presets, model]);
  const ports = config?.ports ?? noPorts;

  // The canvas measures a node's handles when it mounts; they are measured
  // again only when the ports change (measuring lays the page out).
  const updateNodeInternals = useUpdateNodeInternals();
  const portKeys = ports.map((port) => port.key).join("\n");
  const measuredPorts = useRef(portKeys);
  useEffect(() => {
    if (measuredPorts.current === portKeys) return;
    measuredPorts.current = portKeys;
    updateNodeInternals(id);
  }, [id, portKeys, updateNodeInternals]);

  return { model, config, preset, presets, ports };
}

/**
 * What the shared face of a generator node reads and does: its model's
 * configuration and preset, the values wired into it, whether it may run,
 * and its run, cancel and model switch.
 */
export function useGenerationNode(id: string, data: GenerationNodeData, rules: GenerationRunRules) {
  const { model, config, preset, presets, ports } = useNodeModel(id, data, rules.nodeKind);

  // Read narrowly: the node renders again only when what is wired into it changes.
  const readUpstream = useCallback(
    (nodes: WorkflowNode[], edges: WorkflowEdge[]) =>
      JSON.stringify(collectUpstreamInputs(id, nodes, edges, ports)),
    [id, ports],
  );
  const upstreamText = useGraphRead(readUpstream);
  const upstream = useMemo(() => JSON.parse(upstreamText) as UpstreamInputs, [upstreamText]);
  const hasFalKey = useSettingsStore((state) => Boolean(state.falApiKey));

  const linked = linkedPrompt(upstream);
  const typed = typeof data.inputs?.prompt === "string" ? data.inputs.prompt : "";
  const running = data.runState === "running";
  const hasPromptPort = config !== undefined && needsPrompt(config);
  const runEnabled = hasFalKey && !running && (!hasPromptPort || (linked ?? typed).trim() !== "");

  const run = useCallback(() => void runGeneration(id, rules), [id, rules]);
  const cancel = useCallback(() => stopNodeRun(id), [id]);
  const changeModel = useCallback(
    (value: string) => changeNodeModel(id, rules, value),
    [id, rules],
  );

  return {
    model,
    config,
    preset,
    presets,
    ports,
    modelLabel: preset?.label ?? modelRefLabel(model),
    upstream,
    linked,
    typed,
    running,
    hasPromptPort,
    runEnabled,
    run,
    cancel,
    changeModel,
  };
}

export type GenerationNodeState = ReturnType<typeof useGenerationNode>;
