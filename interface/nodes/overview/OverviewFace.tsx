import { Handle, Position } from "@xyflow/react";
import type { CSSProperties, ReactNode } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import type { RunState } from "../../editor/types";
import type { ModelPort } from "../../models/modelConfig";
import {
  FIRST_PORT_TOP_PX,
  HANDLE_OUTSET_PX,
  HANDLE_SIZE_PX,
  PORT_SPACING_PX,
  rem,
} from "../portHandleLayout";

/** An input dot's size and the output dot's, as the whole face draws them (at rest). */
const INPUT_DOT_PX = 14;
const OUTPUT_DOT_PX = 16;

const portColours: Record<string, string> = {
  image: "var(--color-violet-500)",
  images: "var(--color-violet-500)",
  video: "var(--color-emerald-500)",
  text: "var(--color-blue-500)",
  audio: "var(--color-orange-500)",
};
const otherPortColour = "var(--color-zinc-400)";
const disabledPortColour = "var(--color-zinc-700)";

function portColour(type: string, disabled: boolean): string {
  if (disabled) return disabledPortColour;
  return Object.hasOwn(portColours, type) ? portColours[type]! : otherPortColour;
}

// A handle is one element: its box, where the canvas measures it, is the
// whole face's handle box, and it draws the dot itself as one square fill:
// the whole face's dark dot and its ring mixed, as they look from afar,
// where a dot is a few pixels across and a square and a disc look alike.
// A round one, a ring drawn as an outline or a shadow each cost far more to
// paint, for every handle at every frame of a motion.
const handleClass =
  "static! block! rounded-none! border-solid! border-transparent! bg-clip-padding!";

/** The face's border, which its parts are placed inside of: the handles are placed as the whole face's. */
const BORDER_PX = 1;

function handleStyle(dotPx: number, colour: string, place: CSSProperties): CSSProperties {
  const inset = (HANDLE_SIZE_PX - dotPx) / 2;
  return {
    width: rem(HANDLE_SIZE_PX),
    height: rem(HANDLE_SIZE_PX),
    borderWidth: rem(inset),
    backgroundColor: `color-mix(in oklab, ${colour} ${RING_SHARE}%, var(--color-zinc-950))`,
    transform: "none",
    ...place,
  };
}

/** How much of a dot its ring covers (a 2 px ring around a 14 to 16 px dot). */
const RING_SHARE = 50;

/** Less the face's border: a length measured from the face's outer edge, placed inside it. */
const inside = (length: string) => `calc(${length} - ${BORDER_PX}px)`;

function bodyBorder(runState: unknown, selected: boolean, accentBorder: string, running: string) {
  if (runState === "error") return "border-red-500/50";
  if (runState === "running") return running;
  return selected ? accentBorder : "border-zinc-800";
}

export type OverviewFaceProps = {
  /** The kind's colour, a CSS colour: the selection ring, the output handle. */
  accent: string;
  /** The border classes while selected and while running, as the whole face's body's. */
  accentBorder: string;
  runningBorder: string;
  /** The progress bar's fill class. */
  progressFill: string;
  /** The output handle's ring, when it is not the kind's colour. */
  outputColour?: string;
  ports: readonly ModelPort[];
  disabledKeys?: ReadonlySet<string>;
  selected: boolean;
  runState: RunState | undefined;
  progress: number | undefined;
  /** The classes that give the face its size and background, as the whole face's body. */
  bodyClassName: string;
  bodyStyle?: CSSProperties;
  /** What the body holds: what gives it its size, and the output. */
  children?: ReactNode;
};

/**
 * A node's face seen from afar, where its texts would be too small to read:
 * the whole face's body, exactly as large (so that neither the node nor
 * its edges' ends move at the switch), its border and colours, what it
 * holds (given by the kind), the input and output handles where the whole
 * face has them, and its state: a wide ring while selected, a tall
 * progress bar while running, a red tint on error. The face is its body:
 * one element with a few parts, none of them positioned, shadowed or
 * clipped to a curve, and no text.
 */
export function OverviewFace({
  accent,
  accentBorder,
  runningBorder,
  progressFill,
  outputColour = accent,
  ports,
  disabledKeys,
  selected,
  runState,
  progress,
  bodyClassName,
  bodyStyle,
  children,
}: OverviewFaceProps) {
  const running = runState === "running";
  const share = Math.min(1, Math.max(0, Number.isFinite(progress) ? (progress as number) : 0));

  return (
    <div
      data-face="overview"
      data-node-body=""
      className={mergeClassNames(
        "stack-parts w-[17.5rem] rounded-2xl border",
        bodyBorder(runState, selected, accentBorder, runningBorder),
        selected && "outline-[0.75rem] outline-offset-0 outline-solid",
        bodyClassName,
      )}
      style={selected ? { outlineColor: accent, ...bodyStyle } : bodyStyle}
    >
      {children}
      {runState === "error" && (
        <div
          data-testid="overview-error"
          className="pointer-events-none rounded-[calc(1rem-1px)] bg-red-500/30"
        />
      )}
      {running && (
        <div
          data-testid="overview-progress"
          className={mergeClassNames(
            "pointer-events-none h-3 self-start justify-self-start rounded-tl-[calc(1rem-1px)]",
            share >= 1 && "rounded-tr-[calc(1rem-1px)]",
            progressFill,
          )}
          style={{ width: `${share * 100}%` }}
        />
      )}
      {ports.map((port, index) => {
        const disabled = disabledKeys?.has(port.key) ?? false;
        return (
          <Handle
            key={port.key}
            type="target"
            position={Position.Left}
            id={`port:${port.key}`}
            isConnectable={!disabled}
            isConnectableStart={!disabled}
            isConnectableEnd={!disabled}
            className={mergeClassNames(handleClass, "self-start justify-self-start")}
            style={handleStyle(INPUT_DOT_PX, portColour(port.type, disabled), {
              marginTop: inside(rem(FIRST_PORT_TOP_PX + PORT_SPACING_PX * index)),
              marginLeft: inside(rem(-HANDLE_OUTSET_PX)),
            })}
          />
        );
      })}
      <Handle
        type="source"
        position={Position.Right}
        className={mergeClassNames(handleClass, "self-center justify-self-end")}
        style={handleStyle(OUTPUT_DOT_PX, outputColour, {
          marginRight: inside(rem(-HANDLE_OUTSET_PX)),
        })}
      />
    </div>
  );
}
