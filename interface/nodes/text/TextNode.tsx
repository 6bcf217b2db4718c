import type { NodeProps } from "@xyflow/react";
import { memo, useCallback, useMemo } from "react";
import type { TextFlowNode, WorkflowEdge, WorkflowNode } from "../../editor/types";
import { useGraphRead } from "../../editor/useGraphRead";
import { stopNodeRun } from "../../editor/projects/runWrites";
import { useWorkflowStore } from "../../editor/workflowStore";
import { textOrNull } from "../generation/bodyParts";
import { GenerationNode } from "../generation/GenerationNode";
import { TextOverviewBody } from "../overview/overviewBodies";
import { sameNodeProps } from "../sameNodeProps";
import { ModeToggle } from "./ModeToggle";
import { connectedRouterKeys, disabledRouterKeys } from "./routerMediaHandles";
import { TextBody } from "./TextBody";
import { textNodeProfile } from "./textNodeProfile";

/** Switches the mode; leaving for typed text stops a run first, as the stop button does. */
export function toggleTextInputMode(nodeId: string): void {
  const store = useWorkflowStore.getState();
  const data = store.nodes.find((node) => node.id === nodeId)?.data;
  if (!data || data.kind !== "TextNode") return;
  const toTextInput = data.textInputMode !== true;
  if (toTextInput && data.runState === "running") stopNodeRun(nodeId);
  useWorkflowStore.getState().updateNode(nodeId, { textInputMode: toTextInput });
}

function TextNodeComponent({ id, data, selected }: NodeProps<TextFlowNode>) {
  const textInputMode = data.textInputMode === true;
  const readConnected = useCallback(
    (_nodes: WorkflowNode[], edges: WorkflowEdge[]) => connectedRouterKeys(id, edges).join("\n"),
    [id],
  );
  const connected = useGraphRead(readConnected);
  const disabledKeys = useMemo(
    () => disabledRouterKeys(connected === "" ? [] : connected.split("\n")),
    [connected],
  );
  const toggle = useCallback(() => toggleTextInputMode(id), [id]);
  const title = typeof data.title === "string" ? data.title : "";
  const text = typeof data.text === "string" ? data.text : "";
  const savedPath = textOrNull(data.lastSavedPath);

  return (
    <GenerationNode
      id={id}
      data={data}
      selected={selected}
      profile={textNodeProfile}
      bodyClassName="nodrag nopan h-80"
      overviewBodyClassName="h-80"
      headerAccessory={<ModeToggle textInputMode={textInputMode} onToggle={toggle} />}
      showControls={!textInputMode}
      disabledKeys={disabledKeys}
      renderBody={({ previews }) => (
        <TextBody
          nodeId={id}
          title={title}
          text={text}
          textInputMode={textInputMode}
          savedPath={savedPath}
          previews={previews}
        />
      )}
      renderOverviewBody={() => <TextOverviewBody data={data} />}
    />
  );
}

/** The text node: a language model's output, or typed text. */
export const TextNode = memo(TextNodeComponent);
TextNode.displayName = "TextNode";
