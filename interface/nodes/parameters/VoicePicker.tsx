import { useEffect, useRef, useState } from "react";
import { Button } from "../../app/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from "../../app/ui/dropdown-menu";
import { icons } from "../../app/ui/icons";
import { Input } from "../../app/ui/input";
import type { VoiceProfile } from "../../gallery/voiceProfilesTable";
import { stopAndRewind, useResolvedMediaUrl } from "../../media";

const BookIcon = icons["book-open"];
const ChevronIcon = icons["chevron-down"];
const PauseIcon = icons.pause;
const PlayIcon = icons.play;

export type VoicePickerProps = {
  value: string;
  onChange: (voiceId: string) => void;
  disabled: boolean;
  /** The saved voices, newest first. */
  voices: readonly VoiceProfile[];
  onOpenLibrary: () => void;
};

/** A voice id, typed or taken from the saved voices, with the saved voice's preview. */
export function VoicePicker({
  value,
  onChange,
  disabled,
  voices,
  onOpenLibrary,
}: VoicePickerProps) {
  const marked = voices.find((voice) => voice.voiceId === value);
  const withPreview = voices.find((voice) => voice.voiceId === value && voice.previewUrl);
  const previewSrc = useResolvedMediaUrl(withPreview?.previewUrl ?? null);

  return (
    <div className="flex min-w-0 flex-1 items-center gap-1">
      <Input
        aria-label="Voice ID"
        placeholder="Voice ID"
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
        className="h-7 min-w-0 flex-1 border-border px-2 text-xs text-text-heading md:text-xs"
      />
      <DropdownMenu>
        <DropdownMenuTrigger>
          <Button variant="outline" size="xs" disabled={disabled} className="h-7 gap-1 px-2">
            Saved
            <ChevronIcon className="text-text-muted" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end" className="max-w-64">
          <DropdownMenuLabel>Saved voices</DropdownMenuLabel>
          {voices.length === 0 ? (
            <DropdownMenuItem disabled>No voices saved</DropdownMenuItem>
          ) : (
            <DropdownMenuRadioGroup
              value={marked?.id ?? ""}
              onValueChange={(id) => {
                const voice = voices.find((v) => v.id === id);
                if (voice) onChange(voice.voiceId);
              }}
            >
              {voices.map((voice) => (
                <DropdownMenuRadioItem key={voice.id} value={voice.id}>
                  <span className="min-w-0 flex-1 truncate">{voice.name}</span>
                  <span className="font-mono text-[0.625rem] text-text-muted">
                    {voice.voiceId.slice(0, 8)}
                  </span>
                </DropdownMenuRadioItem>
              ))}
            </DropdownMenuRadioGroup>
          )}
        </DropdownMenuContent>
      </DropdownMenu>
      <Button
        variant="ghost"
        size="icon-xs"
        title="Open Voice Library"
        aria-label="Open Voice Library"
        onClick={onOpenLibrary}
        className="size-7"
      >
        <BookIcon />
      </Button>
      {previewSrc && <PreviewButton key={previewSrc} src={previewSrc} />}
    </div>
  );
}

/**
 * Plays one preview. Keyed by its address, so another voice (or none) drops
 * the element: its sound stops and the playing state starts afresh.
 */
function PreviewButton({ src }: { src: string }) {
  const audio = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);

  useEffect(() => {
    const element = audio.current;
    return () => stopAndRewind(element);
  }, []);

  function toggle() {
    const element = audio.current;
    if (!element) return;
    if (playing) element.pause();
    else element.play().catch(() => {});
  }

  return (
    <>
      <Button
        variant="ghost"
        size="icon-xs"
        title={playing ? "Pause preview" : "Play preview"}
        aria-label={playing ? "Pause preview" : "Play preview"}
        onClick={toggle}
        className="size-7"
      >
        {playing ? <PauseIcon /> : <PlayIcon />}
      </Button>
      <audio
        ref={audio}
        src={src}
        preload="none"
        className="hidden"
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onEnded={() => setPlaying(false)}
      />
    </>
  );
}
