import { memo } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { icons } from "../../app/ui/icons";
import { stopPointerDown } from "../generation/stopPointerDown";

export type ModeToggleProps = {
  textInputMode: boolean;
  onToggle: () => void;
};

/** The pill that switches the node between a language model and typed text. */
function ModeToggleComponent({ textInputMode, onToggle }: ModeToggleProps) {
  const Bot = icons.bot;
  const Pencil = icons.pencil;
  const half =
    "relative z-10 flex w-11 items-center justify-center gap-1 transition-colors duration-200";
  return (
    <button
      type="button"
      data-testid="mode-toggle"
      aria-pressed={textInputMode}
      title={textInputMode ? "Switch to LLM mode" : "Switch to Text Input mode"}
      className="nodrag nopan relative flex h-6 w-22 shrink-0 rounded-full border border-white/10 bg-zinc-950 p-0 text-[0.625rem] font-medium"
      onPointerDown={stopPointerDown}
      onClick={onToggle}
    >
      <span
        aria-hidden
        className={mergeClassNames(
          "absolute top-0.5 left-px h-5 w-[2.625rem] rounded-full transition-transform duration-200",
          textInputMode ? "translate-x-11 bg-blue-500/25" : "translate-x-0 bg-zinc-700",
        )}
      />
      <span className={mergeClassNames(half, textInputMode ? "text-zinc-500" : "text-zinc-100")}>
        <Bot className="size-3" />
        LLM
      </span>
      <span className={mergeClassNames(half, textInputMode ? "text-blue-300" : "text-zinc-500")}>
        <Pencil className="size-3" />
        Text
      </span>
    </button>
  );
}

export const ModeToggle = memo(ModeToggleComponent);
