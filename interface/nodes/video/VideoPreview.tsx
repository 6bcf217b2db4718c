import { useState } from "react";
import { icons } from "../../app/ui/icons";
import type { VideoNodeData } from "../../editor/types";
import { useMediaPlayback } from "../../media/useMediaPlayback";
import { useResolvedMediaUrl } from "../../media/useResolvedMediaUrl";
import type { ModelPreset } from "../../models/modelConfig";
import { previewAspectRatio } from "../../models/previewAspectRatio";
import {
  EmptyPreview,
  HoverButtons,
  PreviewArea,
  previewMediaClass,
  RoundButton,
  SavedMark,
  textOrNull,
} from "../generation/bodyParts";
import type { UpstreamPreview } from "../generation/collectUpstreamInputs";
import { PreviewThumbnails } from "../generation/PreviewThumbnails";
import { stopPointerDown } from "../generation/stopPointerDown";
import { VideoFullscreenDialog } from "./VideoFullscreenDialog";

export type VideoPreviewProps = {
  data: VideoNodeData;
  preset: ModelPreset | undefined;
  previews: readonly UpstreamPreview[];
};

/** The video node's body: it plays its output, else its source file. */
export function VideoPreview({ data, preset, previews }: VideoPreviewProps) {
  const playable = textOrNull(data.lastOutputUrl) ?? textOrNull(data.sourcePath);
  const src = useResolvedMediaUrl(playable);
  const { ref, playing, toggle, events } = useMediaPlayback<HTMLVideoElement>(src);
  const [fullscreen, setFullscreen] = useState(false);

  const Play = icons.play;
  const Pause = icons.square;
  const title = typeof data.title === "string" ? data.title : "Video";

  return (
    <>
      <PreviewArea
        data-testid="video-preview"
        aspectRatio={previewAspectRatio(preset, data.inputs)}
        positioned={src !== null}
      >
        {src !== null ? (
          <>
            <video ref={ref} src={src} playsInline className={previewMediaClass} {...events} />
            <button
              type="button"
              title={playing ? "Pause" : "Play"}
              aria-label={playing ? "Pause" : "Play"}
              className="nodrag nopan absolute top-1/2 left-1/2 z-10 flex size-12 -translate-x-1/2 -translate-y-1/2 items-center justify-center rounded-full bg-black/50 text-white transition-colors hover:bg-black/70"
              onPointerDown={stopPointerDown}
              onClick={toggle}
            >
              {playing ? (
                <Pause className="size-4 fill-current" />
              ) : (
                <Play className="ml-0.5 size-5 fill-current" />
              )}
            </button>
          </>
        ) : (
          <EmptyPreview icon={icons.video} />
        )}
      </PreviewArea>
      <PreviewThumbnails previews={previews} imageAlt={() => ""} />
      <HoverButtons>
        <RoundButton
          title="Fullscreen"
          icon={icons["maximize-2"]}
          disabled={playable === null}
          onClick={() => setFullscreen(true)}
        />
      </HoverButtons>
      {textOrNull(data.lastSavedPath) !== null && <SavedMark />}
      {fullscreen && (
        <VideoFullscreenDialog open onOpenChange={setFullscreen} src={src} title={title} />
      )}
    </>
  );
}
