import type { GenerationNodeKind } from "../models/nodeKinds";
import { audioRunRules } from "./audio/audioRunRules";
import type { GenerationRunRules } from "./generation/generationKind";
import { imageRunRules } from "./image/imageRunRules";
import { textRunRules } from "./text/textRunRules";
import { videoRunRules } from "./video/videoRunRules";

/** The run rules of each generator node kind, as its node component runs with them. */
export const runRulesByKind: Readonly<Record<GenerationNodeKind, GenerationRunRules>> = {
  ImageNode: imageRunRules,
  VideoNode: videoRunRules,
  TextNode: textRunRules,
  AudioNode: audioRunRules,
};
