import { mediaRunRules } from "../generation/generationKind";
import { videoNodeEndpoint } from "../generation/runEndpoint";

/** The video node in the run protocol: a wired video picks the video endpoint. */
export const videoRunRules = mediaRunRules("VideoNode", "video", videoNodeEndpoint);
