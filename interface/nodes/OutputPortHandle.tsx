import { Handle, Position } from "@xyflow/react";
import { memo } from "react";
import { mergeClassNames } from "../app/mergeClassNames";
import { HANDLE_OUTSET_PX, HANDLE_SIZE_PX, rem } from "./portHandleLayout";

/**
 * A node's one output, on its right edge: a 24 px box centred vertically,
 * 26 px beyond the edge, holding a dot whose ring has the given border
 * colour class (the node kind's colour). A part of the node's root, which
 * lays its parts over one another (`stack-parts`): placed by its alignment
 * and margin, not positioned, so that it is no paint layer of its own.
 */
function OutputPortHandleComponent({ ringClassName }: { ringClassName: string }) {
  return (
    <Handle
      type="source"
      position={Position.Right}
      className="group/handle static! flex! items-center justify-center self-center justify-self-end rounded-full! border-0! bg-transparent!"
      style={{
        marginRight: rem(-HANDLE_OUTSET_PX),
        width: rem(HANDLE_SIZE_PX),
        height: rem(HANDLE_SIZE_PX),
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
