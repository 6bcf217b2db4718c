import {
  memo,
  useCallback,
  useState,
  type ChangeEvent,
  type KeyboardEvent,
  type WheelEvent,
} from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";
import { EditPromptDialog } from "./EditPromptDialog";
import { stopPointerDown } from "./stopPointerDown";
import { keepCaret, PROMPT_PLACEHOLDER, writePrompt } from "./promptText";

export type PromptAreaProps = {
  nodeId: string;
  /** A text wired into the port "prompt": shown instead of the typed prompt. */
  linked: string | null;
  typed: string;
  running: boolean;
  runEnabled: boolean;
  onRun: () => void;
  onCancel: () => void;
  editFocusClass: string;
};

const stopWheel = (event: WheelEvent) => event.stopPropagation();

// The box the text area and its invisible copy share, in one grid cell.
const promptBoxClass =
  "col-start-1 row-start-1 w-full rounded-md border border-zinc-800 py-1.5 pr-7 pl-2 " +
  "text-xs leading-5 break-words";

function PromptAreaComponent({
  nodeId,
  linked,
  typed,
  running,
  runEnabled,
  onRun,
  onCancel,
  editFocusClass,
}: PromptAreaProps) {
  const [editing, setEditing] = useState(false);

  const onChange = useCallback(
    (event: ChangeEvent<HTMLTextAreaElement>) => {
      writePrompt(nodeId, event.target.value);
      keepCaret(event.target);
    },
    [nodeId],
  );

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (running) onCancel();
    else if (runEnabled) onRun();
  };

  if (linked !== null) {
    return (
      <div
        data-testid="linked-prompt"
        title={linked}
        className="flex min-w-0 items-center gap-2 rounded-md border border-amber-500/30 bg-amber-500/10 px-2 py-1.5 text-xs"
      >
        <span className="shrink-0 text-[0.625rem] font-semibold tracking-wide text-amber-400 uppercase">
          Linked
        </span>
        <span className="min-w-0 truncate text-amber-100/90">{linked}</span>
      </div>
    );
  }

  const Expand = icons["maximize-2"];
  // One row high, growing with the text up to 80 px: the text area takes
  // the height of an invisible copy of its text in the same grid cell, so
  // nothing is measured from script (which, on a canvas of many nodes,
  // would lay the page out once per node).
  return (
    <div className="relative grid">
      <div
        aria-hidden
        data-prompt-mirror=""
        className={mergeClassNames(
          promptBoxClass,
          "invisible max-h-20 overflow-hidden whitespace-pre-wrap",
        )}
      >
        {typed}{" "}
      </div>
      <textarea
        rows={1}
        value={typed}
        placeholder={PROMPT_PLACEHOLDER}
        aria-label="Prompt"
        onChange={onChange}
        onKeyDown={onKeyDown}
        onWheel={stopWheel}
        onPointerDown={stopPointerDown}
        className={mergeClassNames(
          promptBoxClass,
          "nowheel custom-scrollbar max-h-20 resize-none overflow-y-auto bg-zinc-950 text-zinc-200",
          "outline-none placeholder:text-zinc-600 focus:border-zinc-600",
        )}
      />
      {typed !== "" && (
        <Button
          variant="ghost"
          size="icon-xs"
          title="Expand prompt"
          aria-label="Expand prompt"
          className="absolute top-1 right-1 size-5 text-zinc-500"
          onPointerDown={stopPointerDown}
          onClick={() => setEditing(true)}
        >
          <Expand className="size-3" />
        </Button>
      )}
      {editing && (
        <EditPromptDialog
          open
          onOpenChange={setEditing}
          prompt={typed}
          onChange={onChange}
          focusClass={editFocusClass}
        />
      )}
    </div>
  );
}

export const PromptArea = memo(PromptAreaComponent);
