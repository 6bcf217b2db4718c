import type { Connection } from "@xyflow/react";
import { isGenerationNodeKind } from "../../models/nodeKinds";
import { nodeModelConfig } from "../graph/nodeModelConfig";
import { nodeOutputType } from "../graph/nodeOutputType";
import { firstCompatiblePort } from "../graph/portCompatibility";
import { portKeyOfHandle, portTypeForHandle } from "../graph/portTypeForHandle";
import type { WorkflowEdge, WorkflowNode, WorkflowNodeKind } from "../types";
import { outputEdge, type EdgePortType } from "./edgeData";
import { idsOf, uniqueTimedId } from "./timedIds";

/** The edge of a connection drawn by hand from an output onto an input. */
export function handConnectionEdge(
  connection: Connection,
  nodes: readonly WorkflowNode[],
  edges: readonly WorkflowEdge[],
  now: number,
): WorkflowEdge {
  const target = nodes.find((node) => node.id === connection.target);
  return outputEdge({
    id: uniqueTimedId(`e-${connection.source}-${connection.target}`, now, idsOf(edges)),
    source: connection.source,
    target: connection.target,
    sourceHandle: connection.sourceHandle,
    targetHandle: connection.targetHandle,
    portType: target ? portTypeForHandle(target.data, connection.targetHandle) : null,
  });
}

const mediaPortTypes: readonly string[] = ["image", "images", "video", "media", "audio"];

export type InputDropPlan = {
  kind: Extract<WorkflowNodeKind, "TextNode" | "MediaUploadNode">;
  portType: string;
};

/**
 * What a connection dragged from an input and dropped on empty canvas
 * creates: a media-upload node for media ports, a text node otherwise.
 */
export function inputDropPlan(
  handleId: string | null | undefined,
  nodeData: unknown,
): InputDropPlan {
  const key = portKeyOfHandle(handleId) ?? "";
  const port = nodeModelConfig(nodeData)?.ports.find((p) => p.key === key);
  const portType: string = port ? port.type : "text";
  return { kind: mediaPortTypes.includes(portType) ? "MediaUploadNode" : "TextNode", portType };
}

/** The edge from the node an input drop created into the handle the drag began at. */
export function inputDropEdge(
  newNodeId: string,
  targetNodeId: string,
  handleId: string | null | undefined,
  plan: InputDropPlan,
): WorkflowEdge {
  return outputEdge({
    id: `e-${newNodeId}-${targetNodeId}`,
    source: newNodeId,
    target: targetNodeId,
    targetHandle: handleId ?? null,
    portType: plan.portType as EdgePortType,
  });
}

/**
 * The edge of a quick add from an output into a new generator node: into
 * the first input of the new node's default model that accepts the output.
 * None when the model has no such input (an edge into a handle the node
 * does not have could not be drawn) and for a new media-upload node.
 */
export function quickAddEdge(
  sourceNode: WorkflowNode | undefined,
  sourceId: string,
  newNode: WorkflowNode,
): WorkflowEdge | null {
  if (!isGenerationNodeKind(newNode.data.kind)) return null;
  const config = nodeModelConfig(newNode.data);
  if (!config) return null;
  const outputType = sourceNode ? nodeOutputType(sourceNode.data) : "media";
  const handle = firstCompatiblePort(outputType, config.ports);
  if (handle === null) return null;
  const port = config.ports.find((p) => `port:${p.key}` === handle);
  return outputEdge({
    id: `e-${sourceId}-${newNode.id}`,
    source: sourceId,
    target: newNode.id,
    targetHandle: handle,
    portType: port?.type ?? null,
  });
}
