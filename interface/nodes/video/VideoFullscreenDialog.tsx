import { Dialog, DialogContent, DialogTitle } from "../../app/ui/dialog";
import { icons } from "../../app/ui/icons";
import { stopPointerDown } from "../generation/stopPointerDown";

export type VideoFullscreenDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** A playable address, or null. */
  src: string | null;
  title: string;
};

/** The node's clip, large, with the player's own controls. */
export function VideoFullscreenDialog({
  open,
  onOpenChange,
  src,
  title,
}: VideoFullscreenDialogProps) {
  const VideoIcon = icons.video;
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        className="border-zinc-800 bg-zinc-950 p-4 sm:max-w-5xl"
        onPointerDown={stopPointerDown}
      >
        <DialogTitle className="sr-only">{title}</DialogTitle>
        <div className="flex items-center justify-center">
          {src !== null ? (
            <video src={src} controls playsInline className="max-h-[80vh] w-full object-contain" />
          ) : (
            <VideoIcon className="size-16 text-zinc-400/30" />
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
