import type { PortType } from "../types";

/** The colour of each port type, shared by edges, handles and the minimap. */
export const portTypeColors: Record<PortType, string> = {
  text: "#3b82f6",
  image: "#8b5cf6",
  images: "#8b5cf6",
  video: "#10b981",
  audio: "#f97316",
};

const fallbackEdgeColor = "#52525b";

function listedColor(type: unknown): string | undefined {
  return typeof type === "string" && Object.hasOwn(portTypeColors, type)
    ? portTypeColors[type as PortType]
    : undefined;
}

/** The colour of an edge whose port type is not set or not listed: by its source node. */
export function edgeColorForSource(data: unknown): string {
  if (data === null || typeof data !== "object") return fallbackEdgeColor;
  const { kind, outputType } = data as { kind?: unknown; outputType?: unknown };
  switch (kind) {
    case "TextNode":
      return portTypeColors.text;
    case "ImageNode":
      return portTypeColors.image;
    case "VideoNode":
      return portTypeColors.video;
    case "AudioNode":
      return portTypeColors.audio;
    case "MediaUploadNode":
      return listedColor(outputType) ?? portTypeColors.image;
    default:
      return fallbackEdgeColor;
  }
}

/** An edge's colour: its port type's when listed, else its source's. */
export function edgeColor(portType: unknown, sourceData: unknown): string {
  return listedColor(portType) ?? edgeColorForSource(sourceData);
}

const minimapColors: Record<string, string> = {
  ImageNode: portTypeColors.image,
  VideoNode: portTypeColors.video,
  TextNode: portTypeColors.text,
  AudioNode: portTypeColors.audio,
};

export function minimapNodeColor(node: { type?: string }): string {
  return (node.type !== undefined && minimapColors[node.type]) || fallbackEdgeColor;
}
