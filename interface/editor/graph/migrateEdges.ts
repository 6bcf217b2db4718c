import { isGenerationNodeKind } from "../../models/nodeKinds";
import type { WorkflowEdge, WorkflowNode } from "../types";
import { readKind } from "./nodeData";
import { hasModelKey, nodeModelConfig } from "./nodeModelConfig";
import { portTypeForHandle } from "./portTypeForHandle";

// Edges saved before input ports existed have no handle or the single
// "refs" handle: they go to the model's first port.
function assignMissingHandle(edge: WorkflowEdge, target: WorkflowNode | undefined): WorkflowEdge {
  if (edge.targetHandle && edge.targetHandle !== "refs") return edge;
  if (!target || !isGenerationNodeKind(readKind(target.data))) return edge;
  if (!hasModelKey(target.data)) return edge;
  const first = nodeModelConfig(target.data)?.ports[0];
  return first ? { ...edge, targetHandle: `port:${first.key}` } : edge;
}

// Image models that now take a list of images renamed their image input.
function renameLegacyImageHandle(
  edge: WorkflowEdge,
  target: WorkflowNode | undefined,
): WorkflowEdge {
  if (edge.targetHandle !== "port:image_url") return edge;
  if (!target || readKind(target.data) !== "ImageNode" || !hasModelKey(target.data)) return edge;
  const port = nodeModelConfig(target.data)?.ports.find(
    (p) => p.type === "image" && p.key !== "image_url",
  );
  return port ? { ...edge, targetHandle: `port:${port.key}` } : edge;
}

function fillPortType(edge: WorkflowEdge, target: WorkflowNode | undefined): WorkflowEdge {
  if (edge.data?.portType || !edge.targetHandle || !target) return edge;
  const portType = portTypeForHandle(target.data, edge.targetHandle);
  return portType ? { ...edge, data: { ...edge.data, portType } } : edge;
}

/** Edges of a stored workflow repaired for the current model configurations. */
export function migrateEdges(
  edges: readonly WorkflowEdge[],
  nodes: readonly WorkflowNode[],
): WorkflowEdge[] {
  const byId = new Map<string, WorkflowNode>();
  for (const node of nodes) {
    if (!byId.has(node.id)) byId.set(node.id, node);
  }
  return edges.map((edge) => {
    const target = byId.get(edge.target);
    return fillPortType(renameLegacyImageHandle(assignMissingHandle(edge, target), target), target);
  });
}
