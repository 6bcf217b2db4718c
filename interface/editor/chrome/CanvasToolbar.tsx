import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type ChangeEvent,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { useReactFlow } from "@xyflow/react";
import { Button } from "../../app/ui/button";
import { Icon } from "../../app/ui/icons";
import { mergeClassNames } from "../../app/mergeClassNames";
import { useFitToNodes } from "../canvas/fitToNodes";
import { useOpeningZoom } from "../canvas/useOpeningZoom";
import { MAX_ZOOM, MIN_ZOOM } from "../canvas/zoomLimits";
import { canvasChrome } from "./canvasChrome";
import type { CanvasTool } from "./chromeTypes";

const MIN_ZOOM_PERCENT = zoomToPercent(MIN_ZOOM);
const MAX_ZOOM_PERCENT = zoomToPercent(MAX_ZOOM);
// The view settles after a zoom action before the field reads it back.
const ZOOM_READ_DELAY_MS = 50;

function zoomToPercent(zoom: number): number {
  return Math.round(zoom * 100);
}

// What the zoom field holds as a zoom in percent, or null when it is none to apply.
function parseZoomPercent(text: string): number | null {
  const value = Number.parseInt(text, 10);
  if (Number.isNaN(value)) return null;
  if (value < MIN_ZOOM_PERCENT || value > MAX_ZOOM_PERCENT) return null;
  return value;
}

export type CanvasToolbarProps = {
  activeTool: CanvasTool;
  onToolChange: (tool: CanvasTool) => void;
};

export function CanvasToolbar({ activeTool, onToolChange }: CanvasToolbarProps) {
  const { zoomIn, zoomOut, getZoom, getViewport, setViewport } = useReactFlow();
  const fitToNodes = useFitToNodes();
  const [zoomPercent, setZoomPercent] = useState(() => zoomToPercent(getZoom()));
  // What is typed into the zoom field while it has the focus, applied on
  // Enter or when the field is left; null while nothing is being typed.
  const [typedZoom, setTypedZoom] = useState<string | null>(null);
  const readTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  // The view each workflow opens with, as the canvas sets it up (stored
  // viewport, fit to the nodes); other zooms from elsewhere are not shown.
  useOpeningZoom(useCallback((zoom: number) => setZoomPercent(zoomToPercent(zoom)), []));

  useEffect(
    () => () => {
      if (readTimer.current !== null) clearTimeout(readTimer.current);
    },
    [],
  );

  const readZoomSoon = () => {
    if (readTimer.current !== null) clearTimeout(readTimer.current);
    readTimer.current = setTimeout(() => {
      readTimer.current = null;
      setZoomPercent(zoomToPercent(getZoom()));
    }, ZOOM_READ_DELAY_MS);
  };

  // What was typed becomes the zoom when it is one the canvas takes;
  // anything else puts back the value shown before, and the view stays.
  const applyTypedZoom = () => {
    if (typedZoom === null) return;
    setTypedZoom(null);
    const percent = parseZoomPercent(typedZoom);
    if (percent === null) return;
    setZoomPercent(percent);
    const { x, y } = getViewport();
    void setViewport({ x, y, zoom: percent / 100 });
  };

  const onZoomKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      applyTypedZoom();
    } else if (event.key === "Escape" && typedZoom !== null) {
      // This Escape is the field's: it closes no layer (the gallery) as well.
      event.preventDefault();
      setTypedZoom(null);
    }
  };

  return (
    <div
      {...canvasChrome}
      className="pointer-events-auto absolute top-4 left-1/2 z-10 flex -translate-x-1/2 items-center gap-1 rounded-xl border border-border bg-zinc-900/95 p-1 shadow-lg backdrop-blur-md"
    >
      <ToolbarButton
        title="Select"
        pressed={activeTool === "select"}
        onClick={() => onToolChange("select")}
      >
        <Icon name="mouse-pointer-2" />
      </ToolbarButton>
      <ToolbarButton
        title="Pan (Hold Space)"
        pressed={activeTool === "pan"}
        onClick={() => onToolChange("pan")}
      >
        <Icon name="hand" />
      </ToolbarButton>
      <Divider />
      <ToolbarButton
        title="Zoom Out"
        onClick={() => {
          void zoomOut();
          readZoomSoon();
        }}
      >
        <Icon name="zoom-out" />
      </ToolbarButton>
      <input
        type="number"
        aria-label="Zoom"
        min={MIN_ZOOM_PERCENT}
        max={MAX_ZOOM_PERCENT}
        value={typedZoom ?? zoomPercent}
        onChange={(event: ChangeEvent<HTMLInputElement>) => setTypedZoom(event.target.value)}
        onKeyDown={onZoomKeyDown}
        onBlur={applyTypedZoom}
        className="h-7 w-12 appearance-none rounded-md bg-transparent text-center text-xs text-text-body outline-none [-moz-appearance:textfield] focus:bg-zinc-800 [&::-webkit-inner-spin-button]:appearance-none [&::-webkit-outer-spin-button]:appearance-none"
      />
      <ToolbarButton
        title="Zoom In"
        onClick={() => {
          void zoomIn();
          readZoomSoon();
        }}
      >
        <Icon name="zoom-in" />
      </ToolbarButton>
      <Divider />
      <ToolbarButton
        title="Fit View"
        onClick={() => {
          fitToNodes();
          readZoomSoon();
        }}
      >
        <Icon name="maximize" />
      </ToolbarButton>
    </div>
  );
}

function Divider() {
  return <div aria-hidden className="mx-1 h-5 w-px bg-border" />;
}

type ToolbarButtonProps = {
  title: string;
  pressed?: boolean;
  onClick: () => void;
  children: ReactNode;
};

function ToolbarButton({ title, pressed, onClick, children }: ToolbarButtonProps) {
  return (
    <Button
      variant="ghost"
      size="icon-sm"
      title={title}
      aria-pressed={pressed}
      onClick={onClick}
      className={mergeClassNames(
        "rounded-lg",
        pressed && "bg-border-hover text-white hover:bg-border-hover",
      )}
    >
      {children}
    </Button>
  );
}
