import { icons } from "../../app/ui/icons";
import type { GenerationNodeProfile } from "../generation/generationLook";
import { textRunRules } from "./textRunRules";

export const textNodeProfile: GenerationNodeProfile = {
  rules: textRunRules,
  browseType: "text",
  look: {
    icon: icons.type,
    iconClass: "text-blue-400",
    accentBorder: "border-blue-500",
    runningBorder: "border-blue-500/50",
    handleRing: "border-blue-500",
    progressFill: "bg-primary",
    editPromptFocus: "focus-visible:outline-violet-500",
    accent: "var(--color-blue-500)",
  },
  promptArea: "always",
  errorLine: "wrap",
};
