import { useState } from "react";
import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import { icons } from "../ui/icons";
import { sectionIntroClasses } from "./fieldLabel";
import { VoiceProfileRow } from "./VoiceProfileRow";

const MusicIcon = icons.music;

/** The saved voices, newest first; one preview plays at a time. */
export function VoiceLibrarySection() {
  const voices = useVoiceLibraryStore((s) => s.voices);
  const renameVoice = useVoiceLibraryStore((s) => s.renameVoice);
  const deleteVoice = useVoiceLibraryStore((s) => s.deleteVoice);
  const [playingId, setPlayingId] = useState<string | null>(null);

  return (
    <div className="flex flex-col gap-4">
      <p className={sectionIntroClasses}>
        Saved voices you can reuse across MiniMax speech models.
      </p>
      {voices.length === 0 ? (
        <div className="flex flex-col items-center gap-2 rounded-xl border border-dashed border-border px-6 py-10 text-center">
          <MusicIcon className="size-5 text-text-muted" />
          <p className="m-0 text-sm font-medium text-text-heading">No saved voices yet</p>
          <p className="m-0 text-xs text-text-muted">
            Clone a voice and click “Save” in the Voice Cloning node.
          </p>
        </div>
      ) : (
        <div className="flex flex-col gap-2">
          {voices.map((voice) => (
            <VoiceProfileRow
              key={voice.id}
              {...voice}
              isPlaying={playingId === voice.id}
              onPlay={setPlayingId}
              // A row clears only its own mark: the refused start of a preview
              // left behind must not stop the one started after it.
              onStop={() => setPlayingId((marked) => (marked === voice.id ? null : marked))}
              onRename={(id, name) => void renameVoice(id, name)}
              onDelete={(id) => void deleteVoice(id)}
            />
          ))}
        </div>
      )}
    </div>
  );
}
