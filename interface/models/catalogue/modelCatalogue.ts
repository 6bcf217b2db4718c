import type { ModelConfig } from "../modelConfig";
import { audioCatalogue } from "./audioCatalogue";
import { imageCatalogue } from "./imageCatalogue";
import { textCatalogue } from "./textCatalogue";
import { videoCatalogue } from "./videoCatalogue";

/** Every curated model: image, video, text, then audio. */
export const modelCatalogue: readonly ModelConfig[] = [
  ...imageCatalogue,
  ...videoCatalogue,
  ...textCatalogue,
  ...audioCatalogue,
];
