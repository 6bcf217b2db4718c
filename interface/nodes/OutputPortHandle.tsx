import { Handle, Position } from "@xyflow/react";
import { memo } from "react";
import { mergeClassNames } from "../app/mergeClassNames";

/**
 * A node's one output, on its right edge: a 24 px box centred vertically,
 * 26 px beyond the edge, holding a dot whose ring has the given border
 * colour class (the node kind's colour).
 */
function OutputPortHandleComponent({ ringClassName }: { ringClassName: string }) {
  return (
    <Handle
      type="source"
      position={Position.Right}
      className="group/handle flex! items-center justify-center rounded-full! border-0! bg-transparent!"
      style={{
        top: "50%",
        right: "-1.625rem",
        width: "1.5rem",
        height: "1.5rem",
        marginTop: "-0.75rem",
        transform: "none",
      }}
    >
      <span
        data-handle-dot=""
        className={mergeClassNames(
          "pointer-events-none block size-4 rounded-full border-2 bg-zinc-900 shadow-md",
          "transition-[width,height] duration-150 group-hover/handle:size-5",
          ringClassName,
        )}
      />
    </Handle>
  );
}

export const OutputPortHandle = memo(OutputPortHandleComponent);
