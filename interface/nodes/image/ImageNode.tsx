import type { NodeProps } from "@xyflow/react";
import { memo } from "react";
import type { ImageFlowNode } from "../../editor/types";
import { copyImageToClipboard, ImageLightbox } from "../../gallery";
import { GenerationNode } from "../generation/GenerationNode";
import { ImageOverviewBody, previewBackground } from "../overview/overviewBodies";
import { sameNodeProps } from "../sameNodeProps";
import { imageNodeProfile } from "./imageNodeProfile";
import { ImagePreview } from "./ImagePreview";

// The copy reports its outcome in a toast; an output not saved yet (a remote
// URL) is refused there, never handed to the backend.
const copyOutput = (path: string) => void copyImageToClipboard(path);

function ImageNodeComponent({ id, data, selected }: NodeProps<ImageFlowNode>) {
  return (
    <GenerationNode
      id={id}
      data={data}
      selected={selected}
      profile={imageNodeProfile}
      renderBody={({ preset, previews }) => (
        <ImagePreview
          data={data}
          preset={preset}
          previews={previews}
          onCopy={copyOutput}
          FullscreenViewer={ImageLightbox}
        />
      )}
      renderOverviewBody={({ preset }) => <ImageOverviewBody data={data} preset={preset} />}
      overviewBodyClassName={previewBackground}
    />
  );
}

/** The image-generation node. */
export const ImageNode = memo(ImageNodeComponent, sameNodeProps);
ImageNode.displayName = "ImageNode";
