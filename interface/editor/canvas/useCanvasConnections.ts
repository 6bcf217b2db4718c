import {
  useReactFlow,
  type FinalConnectionState,
  type OnConnect,
  type XYPosition,
} from "@xyflow/react";
import { useCallback, useMemo, useState } from "react";
import type { WorkflowNodeKind } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { isCanvasNodeKind } from "./canvasNodeKinds";
import { handConnectionEdge, inputDropEdge, inputDropPlan, quickAddEdge } from "./connectionRules";
import type { CanvasHistory } from "./useCanvasHistory";
import type { NodeFactory } from "./useNodeFactory";

/** Where a connection from an output was dropped on empty canvas. */
export type QuickAddRequest = {
  windowPoint: XYPosition;
  canvasPoint: XYPosition;
  sourceNodeId: string;
};

function releasePoint(event: MouseEvent | TouchEvent): XYPosition | null {
  if ("changedTouches" in event) {
    const touch = event.changedTouches[0];
    return touch ? { x: touch.clientX, y: touch.clientY } : null;
  }
  return { x: event.clientX, y: event.clientY };
}

// Only a release over the background itself counts, not over a node, a
// handle or a control. A touch's target is where it began, so look it up.
function releasedOverBackground(event: MouseEvent | TouchEvent, point: XYPosition): boolean {
  const target =
    "changedTouches" in event && typeof document.elementFromPoint === "function"
      ? document.elementFromPoint(point.x, point.y)
      : event.target;
  return target instanceof Element && target.classList.contains("react-flow__pane");
}

export function useCanvasConnections(
  history: CanvasHistory,
  factory: NodeFactory,
  markDirty: () => void,
) {
  const { screenToFlowPosition } = useReactFlow();
  const [quickAddRequest, setQuickAddRequest] = useState<QuickAddRequest | null>(null);
  const { takeSnapshot } = history;
  const { addNodeAt } = factory;

  const onConnect = useCallback<OnConnect>(
    (connection) => {
      takeSnapshot();
      const { nodes, edges, addEdge } = useWorkflowStore.getState();
      addEdge(handConnectionEdge(connection, nodes, edges, Date.now()));
      markDirty();
    },
    [takeSnapshot, markDirty],
  );

  const onConnectEnd = useCallback(
    (event: MouseEvent | TouchEvent, connection: FinalConnectionState) => {
      if (
        connection.isValid === true ||
        connection.toHandle ||
        !connection.fromHandle ||
        !connection.fromNode
      ) {
        return;
      }
      const windowPoint = releasePoint(event);
      if (!windowPoint || !releasedOverBackground(event, windowPoint)) return;
      const canvasPoint = screenToFlowPosition(windowPoint);
      const fromId = connection.fromNode.id;

      if (connection.fromHandle.type === "source") {
        setQuickAddRequest({ windowPoint, canvasPoint, sourceNodeId: fromId });
        return;
      }

      const handleId = connection.fromHandle.id;
      const { nodes } = useWorkflowStore.getState();
      const plan = inputDropPlan(handleId, nodes.find((node) => node.id === fromId)?.data);
      const newId = addNodeAt(plan.kind, canvasPoint);
      const store = useWorkflowStore.getState();
      if (plan.kind === "TextNode") store.updateNode(newId, { textInputMode: true });
      store.addEdge(inputDropEdge(newId, fromId, handleId, plan));
      markDirty();
    },
    [screenToFlowPosition, addNodeAt, markDirty],
  );

  const onQuickAddSelect = useCallback(
    (kind: WorkflowNodeKind) => {
      if (!quickAddRequest || !isCanvasNodeKind(kind)) return;
      const newId = addNodeAt(kind, quickAddRequest.canvasPoint);
      const { nodes, addEdge } = useWorkflowStore.getState();
      const newNode = nodes.find((node) => node.id === newId);
      const source = nodes.find((node) => node.id === quickAddRequest.sourceNodeId);
      const edge = newNode ? quickAddEdge(source, quickAddRequest.sourceNodeId, newNode) : null;
      if (edge) addEdge(edge);
      setQuickAddRequest(null);
    },
    [quickAddRequest, addNodeAt],
  );

  const closeQuickAdd = useCallback(() => setQuickAddRequest(null), []);

  return useMemo(
    () => ({ onConnect, onConnectEnd, quickAddRequest, onQuickAddSelect, closeQuickAdd }),
    [onConnect, onConnectEnd, quickAddRequest, onQuickAddSelect, closeQuickAdd],
  );
}
