import { ReactFlowProvider } from "@xyflow/react";
import { WorkflowCanvas } from "./WorkflowCanvas";

/** The page of route "/canvas": the canvas inside the graph canvas's provider, filling the page. */
export function CanvasPage() {
  return (
    <div className="flex h-full w-full flex-col overflow-hidden bg-background">
      <div className="relative min-h-0 flex-1">
        <ReactFlowProvider>
          <WorkflowCanvas />
        </ReactFlowProvider>
      </div>
    </div>
  );
}
