import { Handle, Position } from "@xyflow/react";
import { Fragment, memo } from "react";
import { mergeClassNames } from "../app/mergeClassNames";
import type { ModelPort } from "../models/modelConfig";

// Sizes in rem (16 px at the default interface scale).
const rem = (px: number) => `${px / 16}rem`;

const FIRST_PORT_TOP_PX = 40;
const PORT_SPACING_PX = 36;
const HANDLE_OUTSET_PX = 26;
const LABEL_OUTSET_PX = 34;
const LABEL_RAISE_PX = 6;

/** The top of the handle of the port at `index`, from the node's top. */
export function inputHandleTop(index: number): string {
  return rem(FIRST_PORT_TOP_PX + PORT_SPACING_PX * index);
}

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
function labelVisibility(selected: boolean, disabled: boolean): string {
  if (selected) return disabled ? "opacity-40" : "opacity-100";
  return disabled
    ? "opacity-0 group-hover/node:opacity-40"
    : "opacity-0 group-hover/node:opacity-100";
}

export type InputPortHandlesProps = {
  ports: readonly ModelPort[];
  /** The node is selected: labels show without hovering. */
  selected: boolean;
  /** Ports that accept no new connection (existing edges stay). */
  disabledKeys?: ReadonlySet<string>;
};

/**
 * One input handle per port on the node's left edge, id "port:<key>", with
 * its label outside the node. Render inside the node's relatively placed
 * root, which carries `nodeHoverGroup`; a node whose ports change must ask
 * the canvas to measure its handles again (useUpdateNodeInternals).
 */
function InputPortHandlesComponent({ ports, selected, disabledKeys }: InputPortHandlesProps) {
  if (ports.length === 0) return null;
  return (
    <>
      {ports.map((port, index) => {
        const disabled = disabledKeys?.has(port.key) ?? false;
        const look = portLook(port.type, disabled);
        const top = inputHandleTop(index);
        return (
          <Fragment key={port.key}>
            <Handle
              type="target"
              position={Position.Left}
              id={`port:${port.key}`}
              isConnectable={!disabled}
              isConnectableStart={!disabled}
              isConnectableEnd={!disabled}
              className={mergeClassNames(
                "group/handle flex! items-center justify-center rounded-full!",
                "border-0! bg-transparent!",
                disabled && "opacity-40",
              )}
              style={{
                top,
                left: rem(-HANDLE_OUTSET_PX),
                width: rem(24),
                height: rem(24),
                transform: "none",
              }}
            >
              <span
                data-handle-dot=""
                className={mergeClassNames(
                  "pointer-events-none block size-3.5 rounded-full border-2 bg-zinc-950 shadow-md",
                  "transition-[width,height] duration-150 group-hover/handle:size-[1.125rem]",
                  look.dot,
                )}
              />
            </Handle>
            <span
              data-port-label=""
              className={mergeClassNames(
                "pointer-events-none absolute text-[0.625rem] leading-none whitespace-nowrap",
                "transition-opacity duration-200",
                port.required ? "font-semibold" : "font-medium",
                look.label,
                labelVisibility(selected, disabled),
              )}
              style={{
                top: rem(FIRST_PORT_TOP_PX + PORT_SPACING_PX * index - LABEL_RAISE_PX),
                right: `calc(100% + ${rem(LABEL_OUTSET_PX)})`,
              }}
            >
              {port.label}
              {port.required && <span className="ml-0.5 text-red-500">*</span>}
            </span>
          </Fragment>
        );
      })}
    </>
  );
}

export const InputPortHandles = memo(InputPortHandlesComponent);
