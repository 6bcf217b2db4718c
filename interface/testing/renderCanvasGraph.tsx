import { ReactFlowProvider } from "@xyflow/react";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { CanvasGraph } from "../editor/canvas/CanvasGraph";

const noop = () => {};

/**
 * For component tests: the graph canvas alone, over the workflow store as the
 * test left it, with handlers that do nothing; `beside` is drawn within the
 * same provider (probes of the canvas's stores).
 */
export function renderCanvasGraph(beside?: ReactNode) {
  return render(
    <ReactFlowProvider>
      <CanvasGraph
        panMode={false}
        onNodesChange={noop}
        onEdgesChange={noop}
        onConnect={noop}
        onConnectEnd={noop}
        onDragOver={noop}
        onDrop={noop}
        markDirty={noop}
      />
      {beside}
    </ReactFlowProvider>,
  );
}
