import { useRef, type ChangeEvent } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { Button } from "../../app/ui/button";
import { Dialog, DialogContent, DialogTitle } from "../../app/ui/dialog";
import { icons } from "../../app/ui/icons";
import { stopPointerDown } from "./stopPointerDown";
import { PROMPT_PLACEHOLDER } from "./promptText";

export type EditPromptDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  prompt: string;
  onChange: (event: ChangeEvent<HTMLTextAreaElement>) => void;
  /** The text area's outline while focused, in the kind's colour. */
  focusClass: string;
};

/** The typed prompt in a large text area. */
export function EditPromptDialog({
  open,
  onOpenChange,
  prompt,
  onChange,
  focusClass,
}: EditPromptDialogProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const Close = icons.x;
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        showCloseButton={false}
        className="gap-3 border-zinc-800 bg-zinc-950 p-4 sm:max-w-2xl"
        onPointerDown={stopPointerDown}
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          field.current?.focus();
        }}
      >
        <div className="flex items-center justify-between">
          <DialogTitle className="text-sm font-medium text-zinc-200">Edit Prompt</DialogTitle>
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label="Close"
            title="Close"
            onClick={() => onOpenChange(false)}
          >
            <Close />
          </Button>
        </div>
        <textarea
          ref={field}
          rows={12}
          value={prompt}
          placeholder={PROMPT_PLACEHOLDER}
          onChange={onChange}
          className={mergeClassNames(
            "custom-scrollbar max-h-[60vh] min-h-[12.5rem] w-full resize-y rounded-lg border border-zinc-800",
            "bg-zinc-900 p-3 text-sm leading-5 text-zinc-200 outline-none placeholder:text-zinc-600",
            "focus-visible:outline-2 focus-visible:outline-offset-0",
            focusClass,
          )}
        />
      </DialogContent>
    </Dialog>
  );
}
