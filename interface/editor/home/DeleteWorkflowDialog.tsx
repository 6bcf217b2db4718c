import { Button } from "../../app/ui/button";
import { Dialog, DialogDescription, DialogTitle } from "../../app/ui/dialog";
import { icons } from "../../app/ui/icons";
import { HomeDialogContent } from "./HomeDialogContent";

const WarningIcon = icons["triangle-alert"];

export type DeleteWorkflowDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  workflowName: string;
  onConfirm: () => void;
};

export function DeleteWorkflowDialog({
  open,
  onOpenChange,
  workflowName,
  onConfirm,
}: DeleteWorkflowDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <HomeDialogContent>
        <div className="flex flex-col items-center gap-3 text-center">
          <div className="flex size-11 items-center justify-center rounded-full bg-red-500/10">
            <WarningIcon className="size-5 text-red-400" />
          </div>
          <DialogTitle className="text-base text-text-heading">Delete Workflow</DialogTitle>
          <DialogDescription className="text-text-body">
            Are you sure you want to delete{" "}
            <strong className="font-medium text-text-heading">&quot;{workflowName}&quot;</strong>?
            This action cannot be undone.
          </DialogDescription>
        </div>
        <div className="grid grid-cols-2 gap-2">
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button
            variant="destructive"
            onClick={() => {
              onConfirm();
              onOpenChange(false);
            }}
          >
            Delete
          </Button>
        </div>
      </HomeDialogContent>
    </Dialog>
  );
}
