import { EdgeLabelRenderer, getBezierPath, useReactFlow, type EdgeProps } from "@xyflow/react";
import { memo, type CSSProperties, type MouseEvent } from "react";
import { icons } from "../../app/ui/icons";
import type { WorkflowEdge } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { findNode } from "./nodeIndex";
import { edgeColor } from "./portTypeColors";

const DeleteIcon = icons.x;

// Colour and width as inline style: the graph library's stylesheet sets both
// on its edge-path class (grey, 1 px, another grey when selected), and any
// style rule beats an SVG presentation attribute.
function stroked(color: string, width: number): CSSProperties {
  return { stroke: color, strokeWidth: width };
}

function OutputEdgeComponent({
  id,
  source,
  target,
  sourceX,
  sourceY,
  sourcePosition,
  targetX,
  targetY,
  targetPosition,
  selected,
  data,
}: EdgeProps<WorkflowEdge>) {
  const [path, labelX, labelY] = getBezierPath({
    sourceX,
    sourceY,
    sourcePosition,
    targetX,
    targetY,
    targetPosition,
    curvature: 0.25,
  });
  // Narrow reads: the edge redraws when its colour or its target's run changes, not on every edit.
  const portType = data?.portType;
  const color = useWorkflowStore((state) =>
    edgeColor(portType, findNode(state.nodes, source)?.data),
  );
  const targetRunning = useWorkflowStore(
    (state) => findNode(state.nodes, target)?.data.runState === "running",
  );
  const { deleteElements } = useReactFlow();

  const onDelete = (event: MouseEvent) => {
    event.stopPropagation();
    void deleteElements({ edges: [{ id }] });
  };

  const width = selected ? 4 : 2.5;
  return (
    <>
      <path
        d={path}
        fill="none"
        stroke="transparent"
        strokeWidth={20}
        className="react-flow__edge-interaction"
      />
      {selected && <path d={path} fill="none" style={stroked(color, 10)} strokeOpacity={0.15} />}
      {data?.pulse === true && (
        <path d={path} fill="none" style={stroked(color, 6)} strokeOpacity={0.3} />
      )}
      <path
        id={id}
        d={path}
        fill="none"
        style={stroked(color, width)}
        strokeOpacity={targetRunning ? 0.4 : 1}
        className="react-flow__edge-path"
      />
      {targetRunning && (
        <path d={path} fill="none" style={stroked(color, width)} strokeDasharray="6 4">
          <animate
            attributeName="stroke-dashoffset"
            from="20"
            to="0"
            dur="0.6s"
            repeatCount="indefinite"
          />
        </path>
      )}
      {selected && (
        <EdgeLabelRenderer>
          <button
            type="button"
            title="Delete edge"
            aria-label="Delete edge"
            onClick={onDelete}
            className="nodrag nopan absolute flex size-5 items-center justify-center rounded-full border border-border bg-surface text-text-body shadow-md hover:bg-red-500 hover:text-white"
            style={{
              transform: `translate(-50%, -50%) translate(${labelX}px, ${labelY}px)`,
              pointerEvents: "all",
            }}
          >
            <DeleteIcon className="size-3" />
          </button>
        </EdgeLabelRenderer>
      )}
    </>
  );
}

/** The drawn edge: a Bézier curve in its port type's colour. */
export const OutputEdge = memo(OutputEdgeComponent);
