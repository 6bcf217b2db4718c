import type { NodeProps } from "@xyflow/react";
import { memo } from "react";
import type { VideoFlowNode } from "../../editor/types";
import { GenerationNode } from "../generation/GenerationNode";
import { previewBackground, VideoOverviewBody, videoPlayable } from "../overview/overviewBodies";
import { sameNodeProps } from "../sameNodeProps";
import { videoNodeProfile } from "./videoNodeProfile";
import { VideoPreview } from "./VideoPreview";

function VideoNodeComponent({ id, data, selected }: NodeProps<VideoFlowNode>) {
  return (
    <GenerationNode
      id={id}
      data={data}
      selected={selected}
      profile={videoNodeProfile}
      renderBody={({ preset, previews }) => (
        <VideoPreview data={data} preset={preset} previews={previews} />
      )}
      renderOverviewBody={({ preset }) => <VideoOverviewBody data={data} preset={preset} />}
      overviewBodyClassName={videoPlayable(data) ? "bg-black" : previewBackground}
    />
  );
}

/** The video-generation node. */
export const VideoNode = memo(VideoNodeComponent, sameNodeProps);
VideoNode.displayName = "VideoNode";
