import { Handle, Position, type NodeProps } from "@xyflow/react";
import { memo } from "react";
import { InputPortHandles } from "../../nodes/InputPortHandles";
import { nodeHoverGroup } from "../../nodes/nodeHover";
import { nodeModelConfig } from "../graph/nodeModelConfig";
import type { WorkflowNode } from "../types";
import { edgeColorForSource } from "./portTypeColors";

const PORT_TOP = 40;
const PORT_SPACING = 36;

/**
 * A plain frame for every node kind: its title, its output and the inputs
 * of its model's ports. No drop shadow: where the web view paints in
 * software, every node's blurred shadow is drawn again on each frame of a
 * pan or zoom, and with a few hundred nodes in view a frame took a second.
 */
function PlaceholderNodeComponent({ data, selected }: NodeProps<WorkflowNode>) {
  const ports = nodeModelConfig(data)?.ports ?? [];
  const height = Math.max(96, PORT_TOP + PORT_SPACING * ports.length);
  return (
    <div
      className={`${nodeHoverGroup} relative w-60 rounded-2xl border bg-surface-node text-text-body ${
        selected ? "border-primary" : "border-border"
      }`}
      style={{ minHeight: height / 16 + "rem" }}
    >
      <div data-node-title="" className="px-4 py-3 text-sm font-medium">
        {data.title ?? data.kind}
      </div>
      <InputPortHandles ports={ports} selected={selected} />
      <Handle
        type="source"
        position={Position.Right}
        style={{ borderColor: edgeColorForSource(data) }}
        className="size-4! border-2! bg-zinc-900!"
      />
    </div>
  );
}

export const PlaceholderNode = memo(PlaceholderNodeComponent);
