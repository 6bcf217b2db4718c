import type { NodeProps } from "@xyflow/react";
import { memo } from "react";
import type { ImageFlowNode } from "../../editor/types";
import { GenerationNode } from "../generation/GenerationNode";
import { sameNodeProps } from "../sameNodeProps";
import { imageNodeSpec } from "./imageNodeSpec";
import { ImagePreview, type ImageFullscreenViewer } from "./ImagePreview";

// The gallery's clipboard copy and full-screen viewer, which the image
// node's "Copy to Clipboard"/"Copy Image" and "Fullscreen"/"View Fullscreen"
// call. Until they are connected here, those entries do nothing.
const copyOutput: ((path: string) => void) | undefined = undefined;
const OutputViewer: ImageFullscreenViewer | undefined = undefined;

function ImageNodeComponent({ id, data, selected }: NodeProps<ImageFlowNode>) {
  return (
    <GenerationNode
      id={id}
      data={data}
      selected={selected}
      spec={imageNodeSpec}
      renderBody={({ preset, previews }) => (
        <ImagePreview
          data={data}
          preset={preset}
          previews={previews}
          onCopy={copyOutput}
          FullscreenViewer={OutputViewer}
        />
      )}
    />
  );
}

/** The image-generation node. */
export const ImageNode = memo(ImageNodeComponent, sameNodeProps);
