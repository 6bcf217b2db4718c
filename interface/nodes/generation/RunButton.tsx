import { memo } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";
import { stopPointerDown } from "./stopPointerDown";

export type RunButtonProps = {
  running: boolean;
  runEnabled: boolean;
  onRun: () => void;
  onCancel: () => void;
};

/** Runs the node; while it runs, stops it. */
function RunButtonComponent({ running, runEnabled, onRun, onCancel }: RunButtonProps) {
  const Send = icons.send;
  const Stop = icons.square;
  return (
    <Button
      variant="ghost"
      size="icon-xs"
      title={running ? "Stop" : "Run"}
      aria-label={running ? "Stop" : "Run"}
      disabled={!running && !runEnabled}
      className={mergeClassNames(
        "rounded-md disabled:opacity-30",
        running ? "bg-red-600 text-white hover:bg-red-500" : "bg-transparent text-zinc-300",
      )}
      onPointerDown={stopPointerDown}
      onClick={running ? onCancel : onRun}
    >
      {running ? <Stop className="size-3 fill-current" /> : <Send className="size-3.5" />}
    </Button>
  );
}

export const RunButton = memo(RunButtonComponent);
