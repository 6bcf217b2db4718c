import { ReactFlow, ReactFlowProvider, type NodeTypes } from "@xyflow/react";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { canvasNodeTypes } from "../editor/canvas/canvasNodeTypes";
import { useWorkflowStore } from "../editor/workflowStore";
import type { WorkflowNode } from "../editor/types";

// For component tests of node parts: a graph canvas that shows the workflow
// store's nodes with the registered node components, so that node changes
// made through the store reach the components as they do on the canvas.
function StoreGraph({ nodeTypes }: { nodeTypes: NodeTypes }) {
  const nodes = useWorkflowStore((state) => state.nodes);
  return (
    <div style={{ width: 800, height: 600 }}>
      <ReactFlow nodes={nodes} edges={[]} nodeTypes={nodeTypes} />
    </div>
  );
}

export function renderNodesOnGraph(nodes: WorkflowNode[], nodeTypes: NodeTypes = canvasNodeTypes) {
  // jsdom measures nothing; nodes without a size would stay hidden.
  const sized = nodes.map((node) => ({ measured: { width: 280, height: 140 }, ...node }));
  useWorkflowStore.getState().loadWorkflow("test", "Test", sized, []);
  return render(
    <ReactFlowProvider>
      <StoreGraph nodeTypes={nodeTypes} />
    </ReactFlowProvider>,
  );
}

/** One node of a type of its own that renders `content`. */
export function renderInsideNode(content: ReactNode, selected = false) {
  const Probe = () => <div className="relative">{content}</div>;
  return renderNodesOnGraph(
    [
      {
        id: "probe",
        type: "probe",
        position: { x: 0, y: 0 },
        selected,
        data: { kind: "probe" },
      } as unknown as WorkflowNode,
    ],
    { probe: Probe },
  );
}
