import { Handle, Position } from "@xyflow/react";
import { memo } from "react";
import { mergeClassNames } from "../app/mergeClassNames";
import type { ModelPort } from "../models/modelConfig";

import {
  FIRST_PORT_TOP_PX,
  HANDLE_OUTSET_PX,
  HANDLE_SIZE_PX,
  LABEL_OUTSET_PX,
  LABEL_RAISE_PX,
  PORT_SPACING_PX,
  rem,
} from "./portHandleLayout";

type PortLook = { dot: string; label: string };

const portLooks: Record<string, PortLook> = {
  image: { dot: "border-violet-500", label: "text-violet-400" },
  images: { dot: "border-violet-500 ring-1 ring-violet-500/40", label: "text-violet-400" },
  video: { dot: "border-emerald-500", label: "text-emerald-400" },
  text: { dot: "border-blue-500", label: "text-blue-400" },
  audio: { dot: "border-orange-500", label: "text-orange-400" },
};
const otherLook: PortLook = { dot: "border-zinc-400", label: "text-zinc-400" };
const disabledLook: PortLook = { dot: "border-zinc-700", label: "text-zinc-600" };

/** The dot's border and the label's colour for a port type, or for a disabled port. */
export function portLook(type: string, disabled: boolean): PortLook {
  if (disabled) return disabledLook;
  return Object.hasOwn(portLooks, type) ? portLooks[type]! : otherLook;
}

// Labels show while the node is selected, else while the pointer is over it.
// Hidden, they have no box, so that a canvas of many nodes neither lays them
// out nor paints them; they fade in whenever they appear and out before their
// box goes.
function labelsVisibility(selected: boolean): string {
  return selected
    ? "flex opacity-100 starting:opacity-0"
    : "hidden opacity-0 group-hover/node:flex group-hover/node:opacity-100 starting:opacity-0";
}

export type InputPortHandlesProps = {
  ports: readonly ModelPort[];
  /** The node is selected: labels show without hovering. */
  selected: boolean;
  /** Ports that accept no new connection (existing edges stay). */
  disabledKeys?: ReadonlySet<string>;
};

/**
 * One input handle per port on the node's left edge, 36 px apart from 40 px
 * down, id "port:<key>", with its label outside the node: its right end 34 px
 * left of the node, its top 6 px above the handle's. Render as parts of the
 * node's root, which lays its parts over one another (`stack-parts`) and
 * carries `nodeHoverGroup`: handles and labels are two columns placed by
 * their margins, not positioned, so that they are no paint layers of their
 * own. A node whose ports change must ask the canvas to measure its handles
 * again (useUpdateNodeInternals).
 */
function InputPortHandlesComponent({ ports, selected, disabledKeys }: InputPortHandlesProps) {
  if (ports.length === 0) return null;
  const isDisabled = (port: ModelPort) => disabledKeys?.has(port.key) ?? false;
  // Neither column has a height of its own: they hang from their tops
  // whatever the body's height, and leave the node's size to the body.
  return (
    <>
      <div
        className="h-0 self-start justify-self-start"
        style={{ marginTop: rem(FIRST_PORT_TOP_PX), marginLeft: rem(-HANDLE_OUTSET_PX) }}
      >
        {ports.map((port, index) => {
          const disabled = isDisabled(port);
          return (
            <Handle
              key={port.key}
              type="target"
              position={Position.Left}
              id={`port:${port.key}`}
              isConnectable={!disabled}
              isConnectableStart={!disabled}
              isConnectableEnd={!disabled}
              className={mergeClassNames(
                "group/handle static! flex! items-center justify-center rounded-full!",
                "border-0! bg-transparent!",
                disabled && "opacity-40",
              )}
              style={{
                marginTop: index === 0 ? undefined : rem(PORT_SPACING_PX - HANDLE_SIZE_PX),
                width: rem(HANDLE_SIZE_PX),
                height: rem(HANDLE_SIZE_PX),
                transform: "none",
              }}
            >
              <span
                data-handle-dot=""
                className={mergeClassNames(
                  "pointer-events-none block size-3.5 rounded-full border-2 bg-zinc-950 shadow-md",
                  "transition-[width,height] duration-150 group-hover/handle:size-[1.125rem]",
                  portLook(port.type, disabled).dot,
                )}
              />
            </Handle>
          );
        })}
      </div>
      {/* As wide as the longest label, its right end beside the node's left edge; each label at its right. */}
      <div
        data-port-labels=""
        className={mergeClassNames(
          "pointer-events-none h-0 flex-col items-end self-start justify-self-end",
          "transition-[opacity,display] transition-discrete duration-200",
          labelsVisibility(selected),
        )}
        style={{
          marginTop: rem(FIRST_PORT_TOP_PX - LABEL_RAISE_PX),
          marginRight: `calc(100% + ${rem(LABEL_OUTSET_PX)})`,
        }}
      >
        {ports.map((port) => {
          const disabled = isDisabled(port);
          return (
            <span
              key={port.key}
              data-port-label=""
              className={mergeClassNames(
                "shrink-0 text-[0.625rem] leading-none whitespace-nowrap",
                port.required ? "font-semibold" : "font-medium",
                portLook(port.type, disabled).label,
                disabled && "opacity-40",
              )}
              style={{ height: rem(PORT_SPACING_PX) }}
            >
              {port.label}
              {port.required && <span className="ml-0.5 text-red-500">*</span>}
            </span>
          );
        })}
      </div>
    </>
  );
}

export const InputPortHandles = memo(InputPortHandlesComponent);
