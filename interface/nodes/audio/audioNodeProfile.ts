import { icons } from "../../app/ui/icons";
import type { GenerationNodeProfile } from "../generation/generationLook";
import { audioRunRules } from "./audioRunRules";

export const audioNodeProfile: GenerationNodeProfile = {
  rules: audioRunRules,
  browseType: "audio",
  look: {
    icon: icons.music,
    iconClass: "text-orange-400",
    accentBorder: "border-orange-500",
    runningBorder: "border-orange-500/50",
    handleRing: "border-orange-500",
    progressFill: "bg-orange-500",
    editPromptFocus: "focus-visible:outline-orange-500",
    accent: "var(--color-orange-500)",
  },
  promptArea: "prompt-port",
  errorLine: "one-line",
};
