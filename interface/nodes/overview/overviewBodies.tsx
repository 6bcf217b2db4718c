import type { ReactNode } from "react";
import { findNode } from "../../editor/canvas/nodeIndex";
import type { AudioNodeData, ImageNodeData, TextNodeData, VideoNodeData } from "../../editor/types";
import { useWorkflowStore } from "../../editor/workflowStore";
import { mediaSrc, toWebviewSrc } from "../../media/mediaUrls";
import type { ModelPreset } from "../../models/modelConfig";
import { previewAspectRatio } from "../../models/previewAspectRatio";
import { previewMediaClass, textOrNull } from "../generation/bodyParts";

// What each kind's overview body holds: the parts that give the whole
// face's body its size, with the same classes, and what the eye still
// tells apart of its content from afar (the picture, that there is a clip
// or a sound, that there is text), drawn without text or icons.

/**
 * The node's measured height, as the canvas keeps it in the workflow,
 * for a body whose size its data do not tell (a player, a voice line, a
 * clip's first frame); read only when `needed`.
 */
export function useMeasuredHeight(id: string, needed: boolean): number | undefined {
  return useWorkflowStore((state) =>
    needed ? findNode(state.nodes, id)?.measured?.height : undefined,
  );
}

/**
 * The background of a body that is a picture area: its checkerboard as the
 * eye sees it from afar (its squares' colour at 10 % over the body's), the
 * body's own, so that the area paints nothing.
 */
export const previewBackground = "bg-[rgb(22_23_24)]";

/** The picture area of an image or video body: its size, and its media rounded to the body's corners. */
function PreviewBox({ aspectRatio, children }: { aspectRatio: string; children?: ReactNode }) {
  return (
    <div
      className="flex w-full items-center justify-center rounded-[inherit]"
      style={{ aspectRatio }}
    >
      {children}
    </div>
  );
}

export function ImageOverviewBody({
  data,
  preset,
}: {
  data: ImageNodeData;
  preset: ModelPreset | undefined;
}) {
  const output = textOrNull(data.lastOutputUrl);
  return (
    <PreviewBox aspectRatio={previewAspectRatio(preset, data.inputs)}>
      {output !== null && (
        <img src={mediaSrc(output)} alt="" draggable={false} className={previewMediaClass} />
      )}
    </PreviewBox>
  );
}

/** A clip, seen from afar: a dark picture with its play button's disc. */
function ClipMark() {
  return <div className="size-12 rounded-full bg-black/50" />;
}

/** Whether a video node holds a clip: its body is then black, as the clip's frame. */
export function videoPlayable(data: VideoNodeData): boolean {
  return (textOrNull(data.lastOutputUrl) ?? textOrNull(data.sourcePath)) !== null;
}

export function VideoOverviewBody({
  data,
  preset,
}: {
  data: VideoNodeData;
  preset: ModelPreset | undefined;
}) {
  return (
    <PreviewBox aspectRatio={previewAspectRatio(preset, data.inputs)}>
      {videoPlayable(data) && <ClipMark />}
    </PreviewBox>
  );
}

/** The text node's text area: its border, top and bottom margins, and the height of a line. */
const TEXT_TOP_REM = 2.25;
const TEXT_LINE_REM = 1.25;
const TEXT_LINES_SHOWN = 12;
/** About how many characters of the text's type fill a line of the text area. */
const CHARACTERS_A_LINE = 40;

/** How many lines of the text area a text fills, at most those it shows without scrolling. */
export function shownTextLines(text: string): number {
  let lines = 0;
  for (const paragraph of text.split("\n")) {
    lines += Math.max(1, Math.ceil(paragraph.length / CHARACTERS_A_LINE));
    if (lines >= TEXT_LINES_SHOWN) return TEXT_LINES_SHOWN;
  }
  return lines;
}

// The text's lines seen from afar: their small letters (zinc-200 at 22 %,
// 8 px of each 20 px line) as one even tint, 9 % of zinc-200. Lines drawn as such (a bitmap repeated
// down the area) cost the web view a resampled pattern for every node at
// every frame of a motion, more than the rest of the face.
const textTint = "rgb(228 228 231 / 0.09)";

/** The text node's body, 320 px high as the whole face's: its text as a tint where the text area shows it. */
export function TextOverviewBody({ data }: { data: TextNodeData }) {
  const text = typeof data.text === "string" ? data.text : "";
  if (text === "") return null;
  return (
    <div
      data-testid="overview-text"
      className="mx-4 self-start"
      style={{
        marginTop: `${TEXT_TOP_REM}rem`,
        height: `${shownTextLines(text) * TEXT_LINE_REM}rem`,
        backgroundColor: textTint,
      }}
    />
  );
}

/** Whether the audio node's whole body has a part of a size its data do not tell: the voice line. */
export function audioBodyNeedsMeasure(data: AudioNodeData, voiceLineShown: boolean): boolean {
  return textOrNull(data.lastOutputUrl) !== null && voiceLineShown;
}

/**
 * The audio node's body: with an output, its waveform's band and its play
 * button's disc, where the whole face has them; `height` when measured (a
 * voice line below them).
 */
export function AudioOverviewBody({
  data,
  height,
}: {
  data: AudioNodeData;
  height?: number | undefined;
}) {
  const output = textOrNull(data.lastOutputUrl);
  return (
    <div
      className="flex min-h-[6.25rem] flex-col items-center justify-center gap-3 px-4 py-6"
      style={height === undefined ? undefined : { height: `calc(${height}px - 2px)` }}
    >
      {output !== null && (
        <>
          <div className="h-10 w-[11.875rem] rounded-md bg-zinc-600/50" />
          <div className="size-10 rounded-full bg-orange-500/20" />
        </>
      )}
    </div>
  );
}

/** The media-upload node's body: empty, its picture, or the mark of its clip or sound. */
export function MediaOverviewBody({
  kind,
  mediaUrl,
}: {
  kind: "image" | "video" | "audio";
  mediaUrl: string | null;
}) {
  if (mediaUrl === null) return <div className="min-h-[8.75rem]" />;
  if (kind === "image") {
    // Rounded itself rather than clipped by the body.
    return (
      <img
        src={toWebviewSrc(mediaUrl)}
        alt=""
        draggable={false}
        className="block h-auto w-full rounded-[calc(1rem-1px)]"
      />
    );
  }
  return (
    <div
      className={
        kind === "video"
          ? "flex items-center justify-center rounded-[calc(1rem-1px)] bg-black"
          : "flex items-center justify-center"
      }
    >
      {kind === "video" ? <ClipMark /> : <div className="size-12 rounded-full bg-sky-500" />}
    </div>
  );
}
