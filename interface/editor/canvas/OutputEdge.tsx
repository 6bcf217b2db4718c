import { EdgeLabelRenderer, getBezierPath, useReactFlow, type EdgeProps } from "@xyflow/react";
import { memo, type MouseEvent } from "react";
import { icons } from "../../app/ui/icons";
import type { WorkflowEdge } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { findNode } from "./nodeIndex";
import { edgeColor } from "./portTypeColors";

const DeleteIcon = icons.x;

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

  return (
    <>
      <path
        d={path}
        fill="none"
        stroke="transparent"
        strokeWidth={20}
        className="react-flow__edge-interaction"
      />
      {selected && (
        <path d={path} fill="none" stroke={color} strokeWidth={10} strokeOpacity={0.15} />
      )}
      {data?.pulse === true && (
        <path d={path} fill="none" stroke={color} strokeWidth={6} strokeOpacity={0.3} />
      )}
      <path
        id={id}
        d={path}
        fill="none"
        stroke={color}
        strokeWidth={selected ? 4 : 2.5}
        strokeOpacity={targetRunning ? 0.4 : 1}
        className="react-flow__edge-path"
      />
      {targetRunning && (
        <path
          d={path}
          fill="none"
          stroke={color}
          strokeWidth={selected ? 4 : 2.5}
          strokeDasharray="6 4"
        >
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
