import type { IconComponent } from "../../app/ui/icons";
import type { FalNodeType } from "../../models/browser/falBrowseConfig";
import type { GenerationRunRules } from "./generationKind";

/** A generator kind's colours and icon on the shared face. */
export type GenerationLook = {
  icon: IconComponent;
  /** The header icon's colour. */
  iconClass: string;
  /** The body's border while selected. */
  accentBorder: string;
  /** The body's border while running. */
  runningBorder: string;
  /** The output handle's ring. */
  handleRing: string;
  /** The progress bar's fill. */
  progressFill: string;
  /** The "Edit Prompt" text area's outline while focused. */
  editPromptFocus: string;
  /** The kind's colour as a CSS colour: the overview face's band, selection ring and output handle. */
  accent: string;
};

/**
 * Everything the shared face needs to know of a generator kind: its run
 * rules, the model browser's kind, its look, and the two places where the
 * kinds' faces differ.
 */
export type GenerationNodeProfile = {
  rules: GenerationRunRules;
  browseType: FalNodeType;
  look: GenerationLook;
  /** "prompt-port": only while the model has a port "prompt"; "always". */
  promptArea: "prompt-port" | "always";
  /** "one-line": cut with an ellipsis; "wrap": keeps its line breaks, whole text as tooltip. */
  errorLine: "one-line" | "wrap";
};
