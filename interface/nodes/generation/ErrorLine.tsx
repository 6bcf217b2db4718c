import { memo } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";
import { stopPointerDown } from "./stopPointerDown";

export type ErrorLineProps = {
  message: string;
  /** "one-line": cut with an ellipsis; "wrap": keeps its line breaks, whole text as tooltip. */
  layout: "one-line" | "wrap";
};

export function copyText(text: string): void {
  // Not awaited, and a refusal is not reported.
  void navigator.clipboard?.writeText(text).catch(() => {});
}

/** The last run's failure, with a button that copies it. */
function ErrorLineComponent({ message, layout }: ErrorLineProps) {
  const Copy = icons.copy;
  return (
    <div className="flex items-start gap-1.5 border-t border-white/10 pt-2">
      <p
        data-testid="run-error"
        title={layout === "wrap" ? message : undefined}
        className={mergeClassNames(
          "min-w-0 flex-1 text-[0.6875rem] leading-4 text-red-400",
          layout === "wrap" ? "break-words whitespace-pre-wrap" : "truncate",
        )}
      >
        {message}
      </p>
      <Button
        variant="ghost"
        size="icon-xs"
        title="Copy error"
        aria-label="Copy error"
        className="size-5 shrink-0 text-zinc-500"
        onPointerDown={stopPointerDown}
        onClick={() => copyText(message)}
      >
        <Copy className="size-3" />
      </Button>
    </div>
  );
}

export const ErrorLine = memo(ErrorLineComponent);
