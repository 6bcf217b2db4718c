import type { ModelConfig } from "../../models/modelConfig";
import type { MediaValues } from "./runInput";

export type EndpointChoice = {
  config: ModelConfig | undefined;
  /** The model's own endpoint (its id; a Replicate model never gets here). */
  modelEndpoint: string;
  /** The wired media as placed in the request, before any reshaping. */
  media: MediaValues;
};

/** Image and audio nodes: the edit endpoint while any medium is wired, else the model's own. */
export function mediaNodeEndpoint({ config, modelEndpoint, media }: EndpointChoice): string {
  if (Object.keys(media).length > 0 && config?.editEndpoint) return config.editEndpoint;
  return modelEndpoint;
}

/** Video nodes: the video endpoint while a video reaches "video_url", else as an image node. */
export function videoNodeEndpoint(choice: EndpointChoice): string {
  if (Object.hasOwn(choice.media, "video_url") && choice.config?.videoEndpoint) {
    return choice.config.videoEndpoint;
  }
  return mediaNodeEndpoint(choice);
}
