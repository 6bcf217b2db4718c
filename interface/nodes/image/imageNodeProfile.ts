import { icons } from "../../app/ui/icons";
import type { GenerationNodeProfile } from "../generation/generationLook";
import { imageRunRules } from "./imageRunRules";

export const imageNodeProfile: GenerationNodeProfile = {
  rules: imageRunRules,
  browseType: "image",
  look: {
    icon: icons.image,
    iconClass: "text-violet-400",
    accentBorder: "border-violet-500",
    runningBorder: "border-violet-500/50",
    handleRing: "border-violet-500",
    progressFill: "bg-primary",
    editPromptFocus: "focus-visible:outline-violet-500",
    accent: "var(--color-violet-500)",
  },
  promptArea: "prompt-port",
  errorLine: "one-line",
};
