import { mediaRunRules } from "../generation/generationKind";
import { mediaNodeEndpoint } from "../generation/runEndpoint";

/** The image node in the run protocol: its edit endpoint while media are wired. */
export const imageRunRules = mediaRunRules("ImageNode", "image", mediaNodeEndpoint);
