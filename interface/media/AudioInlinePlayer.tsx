import { memo } from "react";
import { icons } from "../app/ui/icons";
import { fileNameOfPath } from "./mediaFiles";
import { useMediaPlayback } from "./useMediaPlayback";
import { useMediaServerUrl } from "./useMediaServerUrl";

function AudioInlinePlayerComponent({ absolutePath }: { absolutePath: string }) {
  const url = useMediaServerUrl(absolutePath);
  const { ref, playing, toggle, events } = useMediaPlayback<HTMLAudioElement>(url);
  const Toggle = playing ? icons.pause : icons.play;
  const Music = icons.music;
  const fileName = fileNameOfPath(absolutePath);

  return (
    <div className="flex min-h-[8.75rem] flex-col items-center justify-center gap-3 p-4">
      <audio ref={ref} preload="metadata" src={url ?? undefined} {...events} />
      <button
        type="button"
        className="nodrag nopan flex size-12 items-center justify-center rounded-full bg-sky-500 text-white transition-colors hover:bg-sky-400 disabled:opacity-50"
        disabled={url === null}
        aria-label={playing ? "Pause" : "Play"}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={toggle}
      >
        <Toggle className="size-5" />
      </button>
      <div className="flex items-center gap-1.5 text-xs text-zinc-400">
        <Music className="size-3.5 shrink-0" />
        <span className="max-w-[12.5rem] truncate" title={fileName}>
          {fileName}
        </span>
      </div>
    </div>
  );
}

export const AudioInlinePlayer = memo(AudioInlinePlayerComponent);
