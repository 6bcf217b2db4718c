import { useNavigate } from "@tanstack/react-router";
import { memo, useCallback, useEffect, type ReactNode } from "react";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";
import { canvasChrome } from "../../editor/chrome/canvasChrome";
import { isModelRef } from "../../editor/graph/nodeModelConfig";
import { firstSelectedNode } from "../../editor/canvas/nodeIndex";
import type { GenerationNodeData } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import { lookupModelConfig } from "../../models/lookupModelConfig";
import type { ModelInputs, ModelParameter } from "../../models/modelConfig";
import { ModelIcon } from "../../models/ModelIcon";
import { modelRefLabel, type ModelRef } from "../../models/modelRef";
import { useModelSchema } from "../../models/useModelSchema";
import { BooleanParamControl } from "./BooleanParamControl";
import { EnumParamControl } from "./EnumParamControl";
import { isGenerationNodeData } from "./isGenerationNodeData";
import { NumberParamControl } from "./NumberParamControl";
import {
  booleanShownValue,
  enumShownValue,
  inputsWith,
  inputsWithText,
  numberShownValue,
  storedValue,
  textShownValue,
} from "./parameterValues";
import { TextParamControl } from "./TextParamControl";
import {
  isVoiceCloningModel,
  modelParameters,
  usesVoicePicker,
  VOICE_ID_KEY,
} from "../../models/voiceModels";
import { VoicePicker } from "./VoicePicker";

const BookIcon = icons["book-open"];
const LoaderIcon = icons["loader-circle"];

/**
 * The model parameters of the first selected node, when that is a
 * generation node: a card floating over the canvas's top right.
 */
export function ParametersPanel() {
  // Read at every change of the store, the view's at every frame of a pan:
  // looked for once per node list.
  const nodeId = useWorkflowStore((s) => firstSelectedNode(s.nodes)?.id);
  const data = useWorkflowStore((s) => firstSelectedNode(s.nodes)?.data);
  const refreshVoices = useVoiceLibraryStore((s) => s.refresh);

  // The voice picker's list, loaded once for the canvas.
  useEffect(() => {
    if (!useVoiceLibraryStore.getState().hasLoaded) void refreshVoices();
  }, [refreshVoices]);

  if (nodeId === undefined || !isGenerationNodeData(data)) return null;
  return <ParametersCard nodeId={nodeId} data={data} />;
}

type CardProps = { nodeId: string; data: GenerationNodeData };

const ParametersCard = memo(function ParametersCard({ nodeId, data }: CardProps) {
  const navigate = useNavigate();
  const openLibrary = useCallback(() => void navigate({ to: "/settings" }), [navigate]);
  const model = isModelRef(data.model) ? data.model : undefined;

  return (
    <div
      {...canvasChrome}
      aria-label="Parameters"
      role="region"
      onPointerDown={(event) => event.stopPropagation()}
      className="absolute top-14 right-4 z-20 flex w-72 flex-col rounded-2xl border border-border bg-surface/95 shadow-2xl backdrop-blur-md"
    >
      <div className="flex items-center gap-2.5 border-b border-border px-3 py-2.5">
        {model && <ModelIcon model={model} className="size-4" />}
        <div className="flex min-w-0 flex-1 flex-col">
          <span className="truncate text-sm font-medium text-text-heading">{data.title}</span>
          <span className="truncate text-xs text-text-muted">
            {model ? modelRefLabel(model) : ""}
          </span>
        </div>
        {model && isVoiceCloningModel(model) && (
          <Button variant="outline" size="xs" onClick={openLibrary}>
            <BookIcon />
            Voice Library
          </Button>
        )}
      </div>
      <div className="custom-scrollbar flex max-h-[60vh] flex-col gap-2.5 overflow-y-auto p-3">
        {model ? (
          <ParameterRows nodeId={nodeId} data={data} model={model} onOpenLibrary={openLibrary} />
        ) : (
          <LoadingRow />
        )}
      </div>
    </div>
  );
});

function LoadingRow() {
  return (
    <div className="flex items-center gap-2 text-xs text-text-muted">
      <LoaderIcon className="size-3.5 animate-spin" />
      Loading parameters…
    </div>
  );
}

type RowsProps = CardProps & { model: ModelRef; onOpenLibrary: () => void };

function ParameterRows({ nodeId, data, model, onOpenLibrary }: RowsProps) {
  // Recomputed on every change of the node's data and on every arrival.
  useModelSchema(model);
  const config = lookupModelConfig(model);
  const voices = useVoiceLibraryStore((s) => s.voices);
  const updateNode = useWorkflowStore((s) => s.updateNode);

  if (!config) return <LoadingRow />;

  const disabled = data.runState === "running";
  const inputs = data.inputs;
  const voiceModel = usesVoicePicker(model);

  // Built on the inputs as they are at the moment of the change.
  const write = (next: (current: ModelInputs | undefined) => ModelInputs) => {
    const node = useWorkflowStore.getState().nodes.find((n) => n.id === nodeId);
    const current = (node?.data as GenerationNodeData | undefined)?.inputs;
    updateNode(nodeId, { inputs: next(current) });
  };
  const store = (key: string, value: unknown) =>
    write((current) => inputsWith(current, key, value));
  const storeText = (key: string, text: string) =>
    write((current) => inputsWithText(current, key, text));

  function control(param: ModelParameter): ReactNode {
    const stored = storedValue(inputs, param.key);
    if (voiceModel && param.key === VOICE_ID_KEY) {
      return (
        <VoicePicker
          value={textShownValue(stored)}
          onChange={(voiceId) => storeText(param.key, voiceId)}
          disabled={disabled}
          voices={voices}
          onOpenLibrary={onOpenLibrary}
        />
      );
    }
    switch (param.type) {
      case "enum":
        return (
          <EnumParamControl
            param={param}
            value={enumShownValue(param, stored)}
            disabled={disabled}
            onChange={(value) => store(param.key, value)}
          />
        );
      case "boolean":
        return (
          <BooleanParamControl
            label={param.label}
            value={booleanShownValue(param, stored)}
            disabled={disabled}
            onChange={(value) => store(param.key, value)}
          />
        );
      case "number":
        return (
          <NumberParamControl
            param={param}
            value={numberShownValue(stored)}
            disabled={disabled}
            onChange={(value) => store(param.key, value)}
          />
        );
      case "text":
        return (
          <TextParamControl
            param={param}
            value={textShownValue(stored)}
            disabled={disabled}
            onChange={(text) => storeText(param.key, text)}
          />
        );
    }
  }

  return (
    <>
      {modelParameters(config).map((param) => (
        <div key={param.key} className="flex min-w-0 items-center justify-between gap-3">
          <span
            className="max-w-[50%] shrink-0 truncate text-xs text-text-muted"
            title={param.label}
          >
            {param.label}
          </span>
          <div className="flex min-w-0 flex-1 justify-end">{control(param)}</div>
        </div>
      ))}
    </>
  );
}
