import { ReactFlow, ReactFlowProvider, type NodeTypes } from "@xyflow/react";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { canvasNodeTypes } from "../editor/canvas/canvasNodeTypes";
import { FaceDetailContext, type FaceDetail } from "../nodes/overview/faceDetail";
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

/** The pointer enters each node shown, which then holds its hover-only content. */
function hoverEveryNode() {
  act(() => {
    for (const root of document.querySelectorAll(".react-flow__node > *"))
      fireEvent.pointerEnter(root);
  });
}

/**
 * Waits for the canvas to draw nodes, puts the pointer over each (which adds
 * their headers) and finds the node titles `title` (one or more).
 */
export async function findNodeTitles(title: string): Promise<HTMLElement[]> {
  await waitFor(() => {
    if (!document.querySelector(".react-flow__node")) throw new Error("no node drawn yet");
  });
  hoverEveryNode();
  return screen.findAllByText(title, { selector: "[data-node-title]" });
}

/**
 * Shows the nodes; by default the pointer has been over each of them, so
 * that their hover-only parts (header, controls, hover buttons) are there.
 * `detail` is the faces' detail, as the canvas gives it at its zoom;
 * `setDetail` changes it, as a zoom across the switch does.
 */
export function renderNodesOnGraph(
  nodes: WorkflowNode[],
  nodeTypes: NodeTypes = canvasNodeTypes,
  { hovered = true, detail = "whole" }: { hovered?: boolean; detail?: FaceDetail } = {},
) {
  // jsdom measures nothing; nodes without a size would stay hidden.
  const sized = nodes.map((node) => ({ measured: { width: 280, height: 140 }, ...node }));
  useWorkflowStore.getState().loadWorkflow("test", "Test", sized, []);
  const graph = (at: FaceDetail) => (
    <FaceDetailContext value={at}>
      <ReactFlowProvider>
        <StoreGraph nodeTypes={nodeTypes} />
      </ReactFlowProvider>
    </FaceDetailContext>
  );
  const rendered = render(graph(detail));
  if (hovered) hoverEveryNode();
  return { ...rendered, setDetail: (at: FaceDetail) => rendered.rerender(graph(at)) };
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
