import { useEffect, useRef, useState } from "react";
import { formatRelativeTime } from "../../editor/home/formatRelativeTime";
import type { VoiceProfile } from "../../gallery/voiceProfilesTable";
import { stopAndRewind, useResolvedMediaUrl } from "../../media";
import { Button } from "../ui/button";
import { icons } from "../ui/icons";
import { Input } from "../ui/input";

const MusicIcon = icons.music;
const PlayIcon = icons.play;
const PauseIcon = icons.pause;
const TrashIcon = icons["trash-2"];

export type VoiceProfileRowProps = VoiceProfile & {
  /** This row is the one the page marks as playing. */
  isPlaying: boolean;
  onPlay: (id: string) => void;
  onStop: () => void;
  onRename: (id: string, name: string) => void;
  onDelete: (id: string) => void;
};

/** One saved voice: its name to edit, its preview to hear, and a delete button. */
export function VoiceProfileRow({
  id,
  name,
  voiceId,
  previewUrl,
  createdAt,
  isPlaying,
  onPlay,
  onStop,
  onRename,
  onDelete,
}: VoiceProfileRowProps) {
  const [draftName, setDraftName] = useState(name);
  const previewSrc = useResolvedMediaUrl(previewUrl);
  const audio = useRef<HTMLAudioElement>(null);
  // Counts the starts asked for: only the latest one's failure takes the mark away.
  const starts = useRef(0);

  useEffect(() => setDraftName(name), [name]);

  // A row that stops being the marked one goes quiet and back to its start.
  useEffect(() => {
    if (!isPlaying) stopAndRewind(audio.current);
  }, [isPlaying]);
  // So does its sound when the preview changes or the row goes away.
  useEffect(() => {
    const element = audio.current;
    return () => stopAndRewind(element);
  }, [previewSrc]);

  function commitName() {
    const trimmed = draftName.trim();
    if (trimmed === "") setDraftName(name);
    else if (trimmed !== name) onRename(id, draftName);
  }

  function togglePreview() {
    const element = audio.current;
    if (!element) return;
    if (isPlaying) {
      stopAndRewind(element);
      onStop();
      return;
    }
    onPlay(id);
    const start = ++starts.current;
    element.play().catch(() => {
      if (start === starts.current) onStop();
    });
  }

  return (
    <div className="flex flex-col gap-2 rounded-xl border border-border bg-surface/50 p-3">
      <div className="flex items-center gap-3">
        <div className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-orange-500/15">
          <MusicIcon className="size-4 text-orange-400" />
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <Input
            aria-label="Voice name"
            value={draftName}
            onChange={(event) => setDraftName(event.target.value)}
            onBlur={commitName}
            onKeyDown={(event) => {
              if (event.key === "Enter") event.currentTarget.blur();
            }}
            className="h-8 border-border text-sm text-text-heading md:text-sm"
          />
          <span className="truncate font-mono text-[0.625rem] text-text-muted">{voiceId}</span>
        </div>
        {previewSrc && (
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label={isPlaying ? "Pause preview" : "Play preview"}
            onClick={togglePreview}
          >
            {isPlaying ? <PauseIcon /> : <PlayIcon />}
          </Button>
        )}
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label="Delete voice"
          onClick={() => onDelete(id)}
          className="hover:bg-red-500/10 hover:text-red-400"
        >
          <TrashIcon />
        </Button>
      </div>
      <div className="flex items-center justify-between text-xs">
        <span className="text-text-muted">Saved {formatRelativeTime(createdAt)}</span>
        {previewSrc ? (
          <span className="text-emerald-400">Preview ready</span>
        ) : (
          <span className="text-text-muted">No preview</span>
        )}
      </div>
      {previewSrc && (
        <audio
          ref={audio}
          src={previewSrc}
          preload="none"
          className="hidden"
          onPlay={() => onPlay(id)}
          onPause={() => {
            if (isPlaying) onStop();
          }}
          onEnded={() => {
            if (isPlaying) onStop();
          }}
        />
      )}
    </div>
  );
}
