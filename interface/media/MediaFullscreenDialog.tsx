import { Dialog, DialogContent, DialogTitle } from "../app/ui/dialog";
import { AudioFullscreenPlayer } from "./AudioFullscreenPlayer";
import { toWebviewSrc } from "./mediaUrls";
import { VideoFullscreenPlayer } from "./VideoFullscreenPlayer";

export type MediaFullscreenDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  kind: "image" | "video" | "audio";
  mediaUrl: string;
  title: string;
};

/** The node's media at nearly the whole window. */
export function MediaFullscreenDialog({
  open,
  onOpenChange,
  kind,
  mediaUrl,
  title,
}: MediaFullscreenDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        className="flex h-[90vh] w-[96vw] max-w-none flex-col border-zinc-800 bg-zinc-950 p-4 sm:max-w-none"
        onPointerDown={(event) => event.stopPropagation()}
      >
        <DialogTitle className="sr-only">{title}</DialogTitle>
        <div className="flex min-h-0 flex-1 items-center justify-center overflow-hidden">
          {kind === "audio" ? (
            <AudioFullscreenPlayer absolutePath={mediaUrl} />
          ) : kind === "video" ? (
            <VideoFullscreenPlayer absolutePath={mediaUrl} />
          ) : (
            <img
              src={toWebviewSrc(mediaUrl)}
              alt={title}
              draggable={false}
              className="max-h-full max-w-full object-contain"
            />
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
