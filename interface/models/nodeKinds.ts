/** The node types that run a model, each with its own catalogue. */
export type GenerationNodeKind = "ImageNode" | "VideoNode" | "TextNode" | "AudioNode";

export const generationNodeKinds: readonly GenerationNodeKind[] = [
  "ImageNode",
  "VideoNode",
  "TextNode",
  "AudioNode",
];

export function isGenerationNodeKind(value: unknown): value is GenerationNodeKind {
  return typeof value === "string" && (generationNodeKinds as readonly string[]).includes(value);
}
