import { createContext, useContext } from "react";

/**
 * How much of its face a node draws: "whole" is the face as it is at any
 * readable size; "overview" is what the eye can still tell apart once its
 * texts are too small to read (its box, border and colours, its output,
 * its handles and its state), drawn with a few elements.
 */
export type FaceDetail = "whole" | "overview";

/** The faces' body text, in px at the default interface scale. */
const FACE_TEXT_PX = 12;
/** Below this height on screen, in device pixels, that text is read by nobody. */
const READABLE_TEXT_PX = 6;
/** Coming down from whole faces, they stay until the text is this high on screen. */
const KEPT_TEXT_PX = 4;

/**
 * The detail of every face at `zoom`. Whole from the zoom at which the
 * faces' text reaches 6 px on screen up; coming down, whole faces stay
 * until it is 4 px high, so that a zoom about the switch does not build
 * and drop the faces again at each step. `scale` is the interface scale,
 * `pixelRatio` the screen's device pixels per CSS pixel.
 */
export function faceDetailAt(
  zoom: number,
  previous: FaceDetail | undefined,
  scale: number,
  pixelRatio: number,
): FaceDetail {
  const textPx = FACE_TEXT_PX * scale * pixelRatio * zoom;
  if (textPx >= READABLE_TEXT_PX) return "whole";
  return previous === "whole" && textPx >= KEPT_TEXT_PX ? "whole" : "overview";
}

/** The detail the canvas draws its faces at; outside a canvas, whole. */
export const FaceDetailContext = createContext<FaceDetail>("whole");

export function useFaceDetail(): FaceDetail {
  return useContext(FaceDetailContext);
}
