import { Button } from "../ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../ui/dialog";
import { icons } from "../ui/icons";
import type { AvailableUpdate, UpdateProgress, UpdateStatus } from "./updateTypes";

export interface UpdateDialogProps {
  isOpen: boolean;
  status: UpdateStatus;
  update: AvailableUpdate | null;
  progress: UpdateProgress | null;
  onInstall: () => void;
  onViewChangelog: () => void;
  onOpenChange: (open: boolean) => void;
}

/** The first three non-empty lines of the release notes. */
function releaseNoteLines(body: string | undefined): string[] {
  if (typeof body !== "string") return [];
  return body
    .split(/\r?\n/)
    .filter((line) => line.trim() !== "")
    .slice(0, 3);
}

const RefreshIcon = icons["refresh-cw"];
const ChangelogIcon = icons["file-text"];
const DownloadIcon = icons["download"];

/** Offers an available update with its notes, and shows the install's progress. */
export function UpdateDialog({
  isOpen,
  status,
  update,
  progress,
  onInstall,
  onViewChangelog,
  onOpenChange,
}: UpdateDialogProps) {
  const notes = releaseNoteLines(update?.body);
  const isDownloading = status === "downloading";
  const percent = progress?.percent ?? 0;

  return (
    <Dialog open={isOpen} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[min(28rem,calc(100%-2rem))] border-border bg-surface sm:max-w-md">
        <DialogHeader className="items-center text-center sm:text-center">
          <div className="flex size-12 items-center justify-center rounded-full bg-primary/10">
            <RefreshIcon className="size-6 text-primary" aria-hidden />
          </div>
          <DialogTitle>
            {update?.version ? `Update available · v${update.version}` : "Update available"}
          </DialogTitle>
          <DialogDescription className="text-text-muted">
            A new version of Vellarion is ready to install.
          </DialogDescription>
        </DialogHeader>

        {notes.length > 0 && (
          <div className="rounded-lg border border-border p-3">
            <p className="mb-2 text-xs font-medium tracking-wide text-text-muted uppercase">
              What's new
            </p>
            <ul className="list-disc pl-5 text-sm text-text-body">
              {notes.map((line, index) => (
                <li key={index} className="mt-1 first:mt-0">
                  {line}
                </li>
              ))}
            </ul>
          </div>
        )}

        {isDownloading && (
          <div className="flex flex-col gap-2">
            <div
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={percent}
              className="h-2 w-full overflow-hidden rounded-full bg-border"
            >
              <div className="h-full bg-primary" style={{ width: `${percent}%` }} />
            </div>
            <p className="text-xs text-text-muted">Downloading update…</p>
          </div>
        )}

        <DialogFooter>
          <Button variant="ghost" onClick={onViewChangelog}>
            <ChangelogIcon />
            View changelog
          </Button>
          <Button onClick={onInstall} disabled={isDownloading}>
            <DownloadIcon />
            {isDownloading ? "Updating…" : "Update now"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
