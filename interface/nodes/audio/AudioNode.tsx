import type { NodeProps } from "@xyflow/react";
import { memo, useEffect } from "react";
import { icons } from "../../app/ui/icons";
import type { AudioFlowNode, AudioNodeData } from "../../editor/types";
import { useVoiceLibraryStore } from "../../gallery/voiceLibraryStore";
import type { ModelRef } from "../../models/modelRef";
import { EmptyPreview, SavedMark, textOrNull } from "../generation/bodyParts";
import { GenerationNode } from "../generation/GenerationNode";
import {
  audioBodyNeedsMeasure,
  AudioOverviewBody,
  useMeasuredHeight,
} from "../overview/overviewBodies";
import { sameNodeProps } from "../sameNodeProps";
import { AudioPlayer } from "./AudioPlayer";
import { audioNodeProfile } from "./audioNodeProfile";
import { isVoiceCloneRef } from "./audioRunRules";
import { VoiceLine } from "./VoiceLine";

function AudioBody({ id, data, model }: { id: string; data: AudioNodeData; model: ModelRef }) {
  const output = textOrNull(data.lastOutputUrl);
  const voiceId = textOrNull(data.voiceId);
  return (
    <>
      <div
        data-testid="audio-body"
        className="flex min-h-[6.25rem] flex-col items-center justify-center gap-3 px-4 py-6"
      >
        {output === null ? (
          <EmptyPreview icon={icons.music} />
        ) : (
          <>
            <AudioPlayer output={output} />
            {isVoiceCloneRef(model) && voiceId !== null && (
              <VoiceLine
                nodeId={id}
                voiceId={voiceId}
                voiceName={textOrNull(data.voiceName)}
                lastOutputUrl={output}
              />
            )}
          </>
        )}
      </div>
      {textOrNull(data.lastSavedPath) !== null && <SavedMark className="text-orange-500" />}
    </>
  );
}

/** The overview's body: the voice line's height is the measured one, when the node was measured. */
function AudioOverview({ id, data, model }: { id: string; data: AudioNodeData; model: ModelRef }) {
  const voiceLine = isVoiceCloneRef(model) && textOrNull(data.voiceId) !== null;
  const height = useMeasuredHeight(id, audioBodyNeedsMeasure(data, voiceLine));
  return <AudioOverviewBody data={data} height={height} />;
}

function AudioNodeComponent({ id, data, selected }: NodeProps<AudioFlowNode>) {
  // The saved-voice lookups read the library; load it once.
  useEffect(() => {
    const library = useVoiceLibraryStore.getState();
    if (!library.hasLoaded) void library.refresh();
  }, []);

  return (
    <GenerationNode
      id={id}
      data={data}
      selected={selected}
      profile={audioNodeProfile}
      renderBody={({ model }) => <AudioBody id={id} data={data} model={model} />}
      renderOverviewBody={({ model }) => <AudioOverview id={id} data={data} model={model} />}
    />
  );
}

/** The audio-generation node: its player, and the voice a cloning run made. */
export const AudioNode = memo(AudioNodeComponent, sameNodeProps);
AudioNode.displayName = "AudioNode";
