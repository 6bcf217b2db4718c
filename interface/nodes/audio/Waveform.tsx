import { memo } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";

const BAR_COUNT = 32;

/** Bar heights in px: a fixed wave, never under 4. */
export const waveformHeights: readonly number[] = Array.from({ length: BAR_COUNT }, (_, i) =>
  Math.max(4, Math.sin(0.4 * i) * 20 + Math.cos(0.7 * i) * 12 + 20),
);

/** The decorative waveform beside the play button; it flickers while playing. */
function WaveformComponent({ playing }: { playing: boolean }) {
  return (
    <div data-testid="waveform" aria-hidden className="flex h-10 items-center gap-0.5">
      {waveformHeights.map((height, i) => (
        <span
          key={i}
          className={mergeClassNames(
            "block w-1 rounded-full transition-[height,background-color,opacity] duration-300",
            playing ? "bg-orange-400" : "bg-zinc-600",
          )}
          style={{
            height: `${height / 16}rem`,
            // Drawn anew at every render while playing.
            opacity: playing ? 0.6 + Math.random() * 0.4 : 0.5,
          }}
        />
      ))}
    </div>
  );
}

export const Waveform = memo(WaveformComponent);
