import { useReactFlow, type XYPosition } from "@xyflow/react";
import { useCallback, useMemo } from "react";
import { lookupModelConfig } from "../../models/lookupModelConfig";
import type { ModelRef } from "../../models/modelRef";
import type { WorkflowNodeKind } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { isCanvasNodeKind } from "./canvasNodeKinds";
import { createCanvasNode, nodeKindForOutputType } from "./nodeFactory";

export type NodeFactory = {
  /** Adds a node of the kind at the canvas point; gives its id. */
  addNodeAt: (kind: WorkflowNodeKind, position: XYPosition) => string;
  /** Adds a node at the canvas point under the centre of the window; gives its id. */
  addNodeAtCentre: (kind: unknown) => string | null;
  /** Adds the node that shows the model (the model browser's choice). */
  addModelNode: (model: ModelRef) => string;
};

export function useNodeFactory(markDirty: () => void): NodeFactory {
  const { screenToFlowPosition } = useReactFlow();

  const addNodeAt = useCallback(
    (kind: WorkflowNodeKind, position: XYPosition) => {
      const { nodes, addNode } = useWorkflowStore.getState();
      const node = createCanvasNode(kind, position, Date.now(), nodes);
      addNode(node);
      markDirty();
      return node.id;
    },
    [markDirty],
  );

  const addAtWindowCentre = useCallback(
    (kind: WorkflowNodeKind) =>
      addNodeAt(
        kind,
        screenToFlowPosition({ x: window.innerWidth / 2, y: window.innerHeight / 2 }),
      ),
    [addNodeAt, screenToFlowPosition],
  );

  const addNodeAtCentre = useCallback(
    (kind: unknown) => (isCanvasNodeKind(kind) ? addAtWindowCentre(kind) : null),
    [addAtWindowCentre],
  );

  const addModelNode = useCallback(
    (model: ModelRef) => {
      const kind = nodeKindForOutputType(lookupModelConfig(model)?.outputType ?? "image");
      const id = addAtWindowCentre(kind);
      useWorkflowStore.getState().updateNode(id, { model });
      return id;
    },
    [addAtWindowCentre],
  );

  return useMemo(
    () => ({ addNodeAt, addNodeAtCentre, addModelNode }),
    [addNodeAt, addNodeAtCentre, addModelNode],
  );
}
