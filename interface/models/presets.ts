import { audioCatalogue } from "./catalogue/audioCatalogue";
import { imageCatalogue } from "./catalogue/imageCatalogue";
import { textCatalogue } from "./catalogue/textCatalogue";
import { videoCatalogue } from "./catalogue/videoCatalogue";
import type { ModelConfig, ModelPreset } from "./modelConfig";
import { sameModelIgnoringVersion, sameModelRef, type ModelRef } from "./modelRef";
import type { GenerationNodeKind } from "./nodeKinds";

export function toPreset(config: ModelConfig): ModelPreset {
  return {
    label: config.label,
    model: config.model,
    size: config.size,
    previewAspectRatioKey: config.previewAspectRatioKey,
  };
}

const cataloguesByNodeKind: Record<GenerationNodeKind, readonly ModelConfig[]> = {
  ImageNode: imageCatalogue,
  VideoNode: videoCatalogue,
  TextNode: textCatalogue,
  AudioNode: audioCatalogue,
};

export const presetsByNodeKind: Record<GenerationNodeKind, readonly ModelPreset[]> = {
  ImageNode: imageCatalogue.map(toPreset),
  VideoNode: videoCatalogue.map(toPreset),
  TextNode: textCatalogue.map(toPreset),
  AudioNode: audioCatalogue.map(toPreset),
};

function firstModel(kind: GenerationNodeKind): ModelRef {
  const first = cataloguesByNodeKind[kind][0];
  if (!first) throw new Error(`The ${kind} catalogue is empty`);
  return first.model;
}

/** The model a new node of each kind starts with. */
export const defaultModelByNodeKind: Record<GenerationNodeKind, ModelRef> = {
  ImageNode: firstModel("ImageNode"),
  VideoNode: firstModel("VideoNode"),
  TextNode: firstModel("TextNode"),
  AudioNode: firstModel("AudioNode"),
};

/** The element naming this model: an exact version match first, then any version. */
export function findPreset<T extends { model: ModelRef }>(
  list: readonly T[],
  ref: ModelRef,
): T | undefined {
  return (
    list.find((item) => sameModelRef(item.model, ref)) ??
    list.find((item) => sameModelIgnoringVersion(item.model, ref))
  );
}
