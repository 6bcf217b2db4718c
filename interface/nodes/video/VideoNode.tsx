import type { NodeProps } from "@xyflow/react";
import { memo } from "react";
import type { VideoFlowNode } from "../../editor/types";
import { GenerationNode } from "../generation/GenerationNode";
import { videoNodeSpec } from "./videoNodeSpec";
import { VideoPreview } from "./VideoPreview";

function VideoNodeComponent({ id, data, selected }: NodeProps<VideoFlowNode>) {
  return (
    <GenerationNode
      id={id}
      data={data}
      selected={selected}
      spec={videoNodeSpec}
      renderBody={({ preset, previews }) => (
        <VideoPreview data={data} preset={preset} previews={previews} />
      )}
    />
  );
}

function sameProps(before: NodeProps<VideoFlowNode>, after: NodeProps<VideoFlowNode>): boolean {
  return before.id === after.id && before.data === after.data && before.selected === after.selected;
}

/** The video-generation node. */
export const VideoNode = memo(VideoNodeComponent, sameProps);
