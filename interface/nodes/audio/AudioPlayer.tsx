import { icons } from "../../app/ui/icons";
import { useMediaPlayback } from "../../media/useMediaPlayback";
import { useResolvedMediaUrl } from "../../media/useResolvedMediaUrl";
import { stopPointerDown } from "../generation/stopPointerDown";
import { Waveform } from "./Waveform";

/**
 * The output's player: a hidden audio element fed with the output made
 * playable (a saved file through the media server), one round button, and
 * the waveform. Until the source has resolved, the button does nothing.
 */
export function AudioPlayer({ output }: { output: string }) {
  const src = useResolvedMediaUrl(output);
  const { ref, playing, toggle, events } = useMediaPlayback<HTMLAudioElement>(src);
  const Toggle = playing ? icons.pause : icons.play;
  const label = playing ? "Pause" : "Play";

  return (
    <>
      <audio
        ref={ref}
        data-testid="audio-output"
        className="hidden"
        preload="metadata"
        src={src ?? undefined}
        {...events}
      />
      <Waveform playing={playing} />
      <button
        type="button"
        title={label}
        aria-label={label}
        className="nodrag nopan flex size-10 items-center justify-center rounded-full bg-orange-500/20 text-orange-400 transition-colors hover:bg-orange-500/30"
        onPointerDown={stopPointerDown}
        onClick={toggle}
      >
        <Toggle className="size-4" />
      </button>
    </>
  );
}
