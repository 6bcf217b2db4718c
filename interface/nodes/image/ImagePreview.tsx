import { useState, type ComponentType } from "react";
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuTrigger,
} from "../../app/ui/context-menu";
import { icons } from "../../app/ui/icons";
import type { ImageNodeData } from "../../editor/types";
import { mediaSrc } from "../../media/mediaUrls";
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

/** The full-window viewer of the output; `src` is displayable, or null. */
export type ImageFullscreenViewer = ComponentType<{ src: string | null; onClose: () => void }>;

export type ImagePreviewProps = {
  data: ImageNodeData;
  preset: ModelPreset | undefined;
  previews: readonly UpstreamPreview[];
  /** Puts the image at this path (the saved file, else the remote URL) on the clipboard. */
  onCopy?: (path: string) => void;
  /** Drawn while the full-screen view is open. */
  FullscreenViewer?: ImageFullscreenViewer;
};

/** The image node's body: its output picture with copy and full-screen actions. */
export function ImagePreview({
  data,
  preset,
  previews,
  onCopy,
  FullscreenViewer,
}: ImagePreviewProps) {
  const [fullscreen, setFullscreen] = useState(false);
  const output = textOrNull(data.lastOutputUrl);
  const saved = textOrNull(data.lastSavedPath);
  const copy = () => {
    const path = saved ?? output;
    if (path !== null) onCopy?.(path);
  };
  const openFullscreen = () => setFullscreen(true);
  const Copy = icons.copy;
  const Maximize = icons["maximize-2"];

  return (
    <>
      <ContextMenu>
        <ContextMenuTrigger asChild>
          <PreviewArea
            data-testid="image-preview"
            aspectRatio={previewAspectRatio(preset, data.inputs)}
          >
            {output !== null ? (
              <img
                src={mediaSrc(output)}
                alt="Generated output"
                draggable={false}
                className={previewMediaClass}
              />
            ) : (
              <EmptyPreview icon={icons.image} />
            )}
          </PreviewArea>
        </ContextMenuTrigger>
        <ContextMenuContent onPointerDown={stopPointerDown}>
          <ContextMenuItem disabled={output === null} onSelect={copy}>
            <Copy />
            Copy Image
          </ContextMenuItem>
          <ContextMenuItem disabled={output === null} onSelect={openFullscreen}>
            <Maximize />
            View Fullscreen
          </ContextMenuItem>
        </ContextMenuContent>
      </ContextMenu>
      <PreviewThumbnails previews={previews} imageAlt={(n) => `Reference ${n}`} />
      <HoverButtons>
        <RoundButton
          title="Copy to Clipboard"
          icon={Copy}
          disabled={output === null}
          onClick={copy}
        />
        <RoundButton
          title="Fullscreen"
          icon={Maximize}
          disabled={output === null}
          onClick={openFullscreen}
        />
      </HoverButtons>
      {saved !== null && <SavedMark />}
      {fullscreen && FullscreenViewer && (
        <FullscreenViewer
          src={output !== null ? mediaSrc(output) : null}
          onClose={() => setFullscreen(false)}
        />
      )}
    </>
  );
}
