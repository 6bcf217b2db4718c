import { useRef, useState } from "react";
import { Button } from "../../app/ui/button";
import { icons } from "../../app/ui/icons";
import { useWorkflowStore } from "../../editor/workflowStore";
import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import { stopPointerDown } from "../generation/stopPointerDown";
import { SaveVoiceDialog } from "./SaveVoiceDialog";

function copyText(text: string): void {
  // Not awaited, and a refusal is not reported.
  void navigator.clipboard?.writeText(text).catch(() => {});
}

/** The name first offered for a voice not yet named. */
export function suggestedVoiceName(voiceId: string, voiceName: string | null): string {
  return voiceName ?? `Voice ${voiceId.slice(0, 6)}`;
}

export type VoiceLineProps = {
  nodeId: string;
  voiceId: string;
  voiceName: string | null;
  lastOutputUrl: string | null;
};

/**
 * The voice a cloning run created: its id, a copy button, and either the
 * name it is saved under in the library or "Save".
 */
export function VoiceLine({ nodeId, voiceId, voiceName, lastOutputUrl }: VoiceLineProps) {
  // Follows the library, whatever the node's own name says.
  const savedName = useVoiceLibraryStore(
    (state) => state.voices.find((voice) => voice.voiceId === voiceId)?.name ?? null,
  );
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  // Held in a ref as well, so a second click before the next render starts nothing.
  const saving = useRef(false);
  const [isSaving, setIsSaving] = useState(false);
  const Copy = icons.copy;

  const openDialog = () => {
    setName(suggestedVoiceName(voiceId, voiceName));
    setOpen(true);
  };

  const save = async () => {
    const trimmed = name.trim();
    if (trimmed === "" || saving.current) return;
    saving.current = true;
    setIsSaving(true);
    try {
      const created = await useVoiceLibraryStore
        .getState()
        .createVoice(trimmed, voiceId, lastOutputUrl ?? null);
      if (!created) return;
      useWorkflowStore.getState().updateNode(nodeId, { voiceName: created.name });
      setOpen(false);
    } finally {
      saving.current = false;
      setIsSaving(false);
    }
  };

  return (
    <div
      data-testid="voice-line"
      className="nodrag nopan flex w-full items-center gap-2 rounded-lg border border-orange-500/20 bg-orange-500/10 px-2 py-1.5"
      onPointerDown={stopPointerDown}
    >
      <span className="shrink-0 text-[0.5625rem] font-semibold tracking-wide text-orange-300 uppercase">
        Voice ID
      </span>
      <span
        data-testid="voice-id"
        title={voiceId}
        className="min-w-0 flex-1 truncate font-mono text-[0.625rem] text-zinc-200"
      >
        {voiceId}
      </span>
      <Button
        variant="ghost"
        size="icon-xs"
        title="Copy voice ID"
        aria-label="Copy voice ID"
        className="shrink-0 text-orange-300"
        onClick={() => copyText(voiceId)}
      >
        <Copy />
      </Button>
      {savedName !== null ? (
        <span className="max-w-[40%] shrink-0 truncate text-[0.625rem] text-orange-300">
          Saved: {savedName}
        </span>
      ) : (
        <Button
          variant="secondary"
          size="xs"
          className="h-5 shrink-0 px-2 text-[0.625rem]"
          onClick={openDialog}
        >
          Save
        </Button>
      )}
      <SaveVoiceDialog
        open={open}
        onOpenChange={setOpen}
        name={name}
        onNameChange={setName}
        onSave={() => void save()}
        saving={isSaving}
      />
    </div>
  );
}
