import { useRef, useState } from "react";
import { icons } from "../../app/ui/icons";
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
  const audio = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);
  const Toggle = playing ? icons.pause : icons.play;
  const label = playing ? "Pause" : "Play";

  const toggle = () => {
    const element = audio.current;
    if (!element || src === null) return;
    if (element.paused) void element.play()?.catch(() => {});
    else element.pause();
  };

  return (
    <>
      <audio
        ref={audio}
        data-testid="audio-output"
        className="hidden"
        preload="metadata"
        src={src ?? undefined}
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onEnded={() => setPlaying(false)}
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
