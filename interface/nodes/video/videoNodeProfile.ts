import { icons } from "../../app/ui/icons";
import type { GenerationNodeProfile } from "../generation/generationLook";
import { videoRunRules } from "./videoRunRules";

export const videoNodeProfile: GenerationNodeProfile = {
  rules: videoRunRules,
  browseType: "video",
  look: {
    icon: icons.video,
    iconClass: "text-emerald-400",
    accentBorder: "border-emerald-500",
    runningBorder: "border-emerald-500/50",
    handleRing: "border-emerald-500",
    progressFill: "bg-primary",
    editPromptFocus: "focus-visible:outline-emerald-500",
    accent: "var(--color-emerald-500)",
  },
  promptArea: "always",
  errorLine: "wrap",
};
