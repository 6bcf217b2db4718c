import { useEffect, useRef, useState } from "react";
import { Button } from "../../app/ui/button";
import { Dialog, DialogDescription, DialogTitle } from "../../app/ui/dialog";
import { icons } from "../../app/ui/icons";
import { Input } from "../../app/ui/input";
import { untitledWorkflowName } from "../types";
import { HomeDialogContent } from "./HomeDialogContent";

const BranchIcon = icons["git-branch"];

/** Delay before the name field takes the focus, once the dialog is in place. */
const NAME_FOCUS_DELAY_MS = 100;

export type NewWorkflowDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCreate: (name: string) => void;
};

export function NewWorkflowDialog({ open, onOpenChange, onCreate }: NewWorkflowDialogProps) {
  const [name, setName] = useState("");
  const nameRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!open) return;
    setName("");
    const timer = setTimeout(() => nameRef.current?.focus(), NAME_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [open]);

  function create() {
    onCreate(name.trim() || untitledWorkflowName);
    onOpenChange(false);
  }

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <HomeDialogContent showCloseButton>
        <div className="flex items-start gap-3">
          <div className="flex size-9 shrink-0 items-center justify-center rounded-lg bg-primary/10">
            <BranchIcon className="size-4 text-primary" />
          </div>
          <div className="flex flex-col gap-1">
            <DialogTitle className="text-base text-text-heading">New Workflow</DialogTitle>
            <DialogDescription className="text-text-body">
              Start with a blank canvas.
            </DialogDescription>
          </div>
        </div>
        <Input
          ref={nameRef}
          value={name}
          placeholder="Workflow name…"
          aria-label="Workflow name"
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              create();
            }
          }}
          className="border-border text-text-heading focus-visible:border-border-hover focus-visible:ring-primary/30"
        />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button onClick={create}>Create</Button>
        </div>
      </HomeDialogContent>
    </Dialog>
  );
}
