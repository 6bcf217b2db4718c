import type { NodeProps } from "@xyflow/react";
import { memo, useCallback, useEffect, useState, type PointerEvent } from "react";
import { mediaUploadCopyFromPath } from "../app/commands";
import { mergeClassNames } from "../app/mergeClassNames";
import { Button } from "../app/ui/button";
import { icons } from "../app/ui/icons";
import { writeForRun } from "../editor/projects/runWrites";
import type { MediaUploadFlowNode } from "../editor/types";
import { useWorkflowStore } from "../editor/workflowStore";
import { nodeHoverGroup, useHoverContent } from "../nodes/nodeHover";
import { OutputPortHandle } from "../nodes/OutputPortHandle";
import { MediaOverviewBody, useMeasuredHeight } from "../nodes/overview/overviewBodies";
import { OverviewFace } from "../nodes/overview/OverviewFace";
import {
  useHoldWhileFocused,
  useOverviewFace,
  WholeFaceHoldContext,
} from "../nodes/overview/wholeFaceHold";
import { AudioInlinePlayer } from "./AudioInlinePlayer";
import { importMedia, openMediaDialog } from "./importMedia";
import { MediaFullscreenDialog } from "./MediaFullscreenDialog";
import type { MediaKind } from "./mediaFiles";
import { toWebviewSrc } from "./mediaUrls";
import { isStaleMedia, staleMediaReset } from "./staleMedia";
import { VideoThumbPreview } from "./VideoThumbPreview";

function mediaKindOf(outputType: unknown): MediaKind {
  return outputType === "audio" || outputType === "video" ? outputType : "image";
}

const kindLooks = {
  audio: {
    icon: icons.music,
    label: "Audio",
    ring: "border-sky-500",
    ringColour: "var(--color-sky-500)",
  },
  video: {
    icon: icons.video,
    label: "Video",
    ring: "border-emerald-500",
    ringColour: "var(--color-emerald-500)",
  },
  image: {
    icon: icons.image,
    label: "Image",
    ring: "border-violet-500",
    ringColour: "var(--color-violet-500)",
  },
} as const;

const noPorts: readonly never[] = [];

function mediaOf(data: MediaUploadFlowNode["data"]): string | null {
  return typeof data.mediaUrl === "string" && data.mediaUrl !== "" ? data.mediaUrl : null;
}

// Presses on the node's controls neither drag nor select the node.
const stopPointerDown = (event: PointerEvent) => event.stopPropagation();

type MediaUploadNodeProps = Pick<NodeProps<MediaUploadFlowNode>, "id" | "data" | "selected">;

/**
 * The node seen from afar: its box, the picture or the mark of its clip
 * or sound, the output handle in the media's colour; a clip's or a
 * sound's body takes the height the node was measured at.
 */
function MediaUploadOverview({ id, data, selected }: MediaUploadNodeProps) {
  const mediaUrl = mediaOf(data);
  const kind = mediaKindOf(data.outputType);
  const height = useMeasuredHeight(id, mediaUrl !== null && kind !== "image");
  const border = selected ? "border-amber-500" : "border-zinc-800";
  return (
    <OverviewFace
      accent="var(--color-amber-500)"
      accentBorder={border}
      runningBorder={border}
      progressFill="bg-amber-500"
      outputColour={kindLooks[kind].ringColour}
      ports={noPorts}
      selected={selected}
      // The copy's progress is not told: the bar is full while it runs.
      runState={data.runState === "running" ? "running" : undefined}
      progress={1}
      bodyClassName="min-h-[8.75rem] bg-zinc-950"
      bodyStyle={height === undefined ? undefined : { height }}
    >
      <MediaOverviewBody kind={kind} mediaUrl={mediaUrl} />
    </OverviewFace>
  );
}

function MediaUploadNodeComponent({ id, data, selected }: NodeProps<MediaUploadFlowNode>) {
  const updateNode = useWorkflowStore((state) => state.updateNode);
  useEffect(() => {
    if (isStaleMedia(data.mediaUrl)) updateNode(id, staleMediaReset);
  }, [id, data.mediaUrl, updateNode]);

  const face = useOverviewFace();
  if (face.overview) return <MediaUploadOverview id={id} data={data} selected={selected} />;
  return (
    <WholeFaceHoldContext value={face.hold}>
      <MediaUploadWholeFace id={id} data={data} selected={selected} />
    </WholeFaceHoldContext>
  );
}

function MediaUploadWholeFace({ id, data, selected }: MediaUploadNodeProps) {
  const [fullscreen, setFullscreen] = useState(false);

  const mediaUrl = mediaOf(data);
  const kind = mediaKindOf(data.outputType);
  const look = kindLooks[kind];
  const running = data.runState === "running";
  const title = typeof data.title === "string" ? data.title : "Media Upload";

  const { outputType, fileName, mimeType } = data;
  const startImport = useCallback(() => {
    // The copy is a run of this node: its reply lands in this node of this
    // project, also when another workflow is open by then.
    const run = useWorkflowStore.getState().beginNodeRun(id);
    void importMedia({
      nodeId: id,
      previous: { outputType, fileName, mimeType },
      openDialog: openMediaDialog,
      copyIntoUploads: mediaUploadCopyFromPath,
      updateNode: (_nodeId, patch) => writeForRun(run, patch),
    }).finally(() => useWorkflowStore.getState().endNodeRun(run));
  }, [id, outputType, fileName, mimeType]);

  const HeaderIcon = mediaUrl === null ? icons["file-up"] : look.icon;
  const FileUp = icons["file-up"];
  const Maximize = icons["maximize-2"];
  const hover = useHoverContent(selected);
  const focus = useHoldWhileFocused();

  return (
    <div
      className={mergeClassNames(nodeHoverGroup, "stack-parts w-[17.5rem]")}
      onPointerEnter={hover.onPointerEnter}
      {...focus}
    >
      {hover.held && (
        <div
          data-node-header=""
          className={mergeClassNames(
            "absolute right-0 bottom-full left-0 mb-2 flex cursor-grab items-center gap-2 rounded-lg",
            "border border-white/10 bg-zinc-900/80 px-3 py-1.5 text-xs backdrop-blur-sm",
            "transition-[opacity,translate] duration-200 starting:translate-y-1 starting:opacity-0",
            selected
              ? "translate-y-0 opacity-100"
              : "translate-y-1 opacity-0 group-hover/node:translate-y-0 group-hover/node:opacity-100",
          )}
        >
          <HeaderIcon className="size-3.5 shrink-0 text-amber-400" />
          <span data-node-title="" className="min-w-0 flex-1 truncate font-medium text-zinc-200">
            {title}
          </span>
          <span className="text-zinc-500">{mediaUrl === null ? "Upload" : look.label}</span>
        </div>
      )}

      <div
        className={mergeClassNames(
          "stack-parts min-h-[8.75rem] rounded-2xl border bg-zinc-950",
          // The media and the progress bar are cut to the rounded corners;
          // the bar is placed on the body.
          (mediaUrl !== null || running) && "overflow-hidden",
          running && "relative",
          selected ? "border-amber-500" : "border-zinc-800",
        )}
      >
        {running && (
          <div
            data-testid="media-upload-progress"
            className="absolute inset-x-0 top-0 z-10 h-0.5 animate-pulse bg-amber-500"
          />
        )}
        {mediaUrl === null ? (
          <div className="flex min-h-[8.75rem] items-center justify-center">
            <FileUp className="size-8 text-zinc-700" />
          </div>
        ) : kind === "audio" ? (
          <AudioInlinePlayer absolutePath={mediaUrl} />
        ) : kind === "video" ? (
          <VideoThumbPreview absolutePath={mediaUrl} />
        ) : (
          <img
            src={toWebviewSrc(mediaUrl)}
            alt={typeof fileName === "string" ? fileName : ""}
            draggable={false}
            className="block h-auto w-full"
          />
        )}

        {hover.held && (
          <div className="z-10 m-2 self-start justify-self-end opacity-0 transition-opacity group-hover/node:opacity-100 starting:opacity-0">
            <Button
              variant="secondary"
              size="icon-xs"
              title="Fullscreen"
              aria-label="Fullscreen"
              disabled={mediaUrl === null}
              className="nodrag nopan rounded-full"
              onPointerDown={stopPointerDown}
              onClick={() => setFullscreen(true)}
            >
              <Maximize />
            </Button>
          </div>
        )}

        {(mediaUrl === null || selected) && (
          <div
            className={mergeClassNames(
              "pointer-events-none flex",
              // The audio player's Play button is the body's centre: there
              // the button sits in the top left corner, clear of the player.
              mediaUrl !== null && kind === "audio"
                ? "m-2 self-start justify-self-start"
                : "items-center justify-center",
              mediaUrl !== null && "z-10",
            )}
          >
            <Button
              variant="secondary"
              size="sm"
              className="nodrag nopan pointer-events-auto"
              disabled={running}
              onPointerDown={stopPointerDown}
              onClick={startImport}
            >
              {running ? "Copying…" : mediaUrl !== null ? "Replace" : "Upload"}
            </Button>
          </div>
        )}
      </div>

      <OutputPortHandle ringClassName={look.ring} />

      {mediaUrl !== null && (
        <MediaFullscreenDialog
          open={fullscreen}
          onOpenChange={setFullscreen}
          kind={kind}
          mediaUrl={mediaUrl}
          title={title}
        />
      )}
    </div>
  );
}

function sameProps(
  before: NodeProps<MediaUploadFlowNode>,
  after: NodeProps<MediaUploadFlowNode>,
): boolean {
  return before.id === after.id && before.data === after.data && before.selected === after.selected;
}

/** The canvas node that brings one local image, video or audio file into a workflow. */
export const MediaUploadNode = memo(MediaUploadNodeComponent, sameProps);
MediaUploadNode.displayName = "MediaUploadNode";
