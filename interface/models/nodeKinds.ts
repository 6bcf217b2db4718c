/** The node types that run a model, each with its own catalogue. */
export type GeneratorNodeKind = "ImageNode" | "VideoNode" | "TextNode" | "AudioNode";

export const generatorNodeKinds: readonly GeneratorNodeKind[] = [
  "ImageNode",
  "VideoNode",
  "TextNode",
  "AudioNode",
];

export function isGeneratorNodeKind(value: unknown): value is GeneratorNodeKind {
  return typeof value === "string" && (generatorNodeKinds as readonly string[]).includes(value);
}
