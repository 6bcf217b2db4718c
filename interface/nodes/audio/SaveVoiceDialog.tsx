import { useId } from "react";
import { Button } from "../../app/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../app/ui/dialog";
import { Input } from "../../app/ui/input";

export type SaveVoiceDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  name: string;
  onNameChange: (name: string) => void;
  onSave: () => void;
  /** A save is under way: "Save Voice" stays disabled until it ends. */
  saving: boolean;
};

/** Names a cloned voice for the library. Enter in the field does not save. */
export function SaveVoiceDialog({
  open,
  onOpenChange,
  name,
  onNameChange,
  onSave,
  saving,
}: SaveVoiceDialogProps) {
  const fieldId = useId();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[24rem] sm:max-w-[24rem]">
        <DialogHeader>
          <DialogTitle>Save Voice</DialogTitle>
          <DialogDescription>Add this voice to your library</DialogDescription>
        </DialogHeader>
        <div className="flex flex-col gap-1.5">
          <label
            htmlFor={fieldId}
            className="text-[0.625rem] font-medium tracking-wide text-zinc-400 uppercase"
          >
            Voice Name
          </label>
          <Input
            id={fieldId}
            value={name}
            placeholder="e.g. John - Clean"
            onChange={(event) => onNameChange(event.target.value)}
          />
        </div>
        <DialogFooter>
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button
            className="bg-orange-500 shadow-none hover:bg-orange-400"
            disabled={saving}
            onClick={onSave}
          >
            Save Voice
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
