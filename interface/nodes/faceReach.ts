import { nodeModelConfig } from "../editor/graph/nodeModelConfig";
import type { WorkflowNode } from "../editor/types";
import type { ModelConfig, ModelPort } from "../models/modelConfig";
import { isGenerationNodeKind } from "../models/nodeKinds";
import { needsPrompt } from "./generation/runGeneration";
import {
  FIRST_PORT_TOP_PX,
  HANDLE_OUTSET_PX,
  HANDLE_SIZE_PX,
  LABEL_OUTSET_PX,
  LABEL_RAISE_PX,
  NODE_WIDTH_PX,
  PORT_SPACING_PX,
} from "./portHandleLayout";

// What a face draws outside its node's box while it is selected or under
// the pointer, in px at the default interface scale, from the sizes its
// parts are drawn with: the header above the box, the controls panel below
// it, the port labels and handles beside it. The canvas fits its view to
// these as well as to the boxes; a face's part that is drawn is measured
// instead.

/** The gap between the box and the header above it, and the controls panel below it. */
export const PANEL_GAP_PX = 8;
/** The header: a line of small text between its padding and border (both sides together); the text node's mode switch is taller. */
const HEADER_FRAME_PX = 14;
const HEADER_LINE_PX = 16;
const MODE_SWITCH_PX = 24;
/** The controls panel: its border and padding (both sides together), the gap between its rows. */
const CONTROLS_FRAME_PX = 18;
const CONTROLS_ROW_GAP_PX = 8;
/** The prompt box: 20 px lines of 12 px text in its padding and border, at most 80 px; its text's width inside the panel. */
const PROMPT_FRAME_PX = 14;
const PROMPT_LINE_PX = 20;
const PROMPT_MAX_PX = 80;
const PROMPT_TEXT_WIDTH_PX = NODE_WIDTH_PX - CONTROLS_FRAME_PX - 2 - 8 - 28;
/** The model menu and the run button. */
const MODEL_ROW_PX = 24;
/** The error line: a rule and padding over 16 px lines of 11 px text beside a 20 px copy button. */
const ERROR_FRAME_PX = 9;
const ERROR_LINE_PX = 16;
const ERROR_BUTTON_PX = 20;
const ERROR_TEXT_WIDTH_PX = NODE_WIDTH_PX - CONTROLS_FRAME_PX - 6 - ERROR_BUTTON_PX;
/** Port labels: 10 px text, a required port's asterisk 2 px after its label. */
const LABEL_TEXT_PX = 10;
const ASTERISK_GAP_PX = 2;

export type TextFont = { size: number; weight: number };
/** The width of a text drawn in the interface's font, in px. */
export type TextMeasure = (text: string, font: TextFont) => number;

/**
 * How far a node's face reaches beyond its box, each part on its own, in px
 * at the default scale: `header` above the top, `controls` below the
 * bottom, the port labels left of the left edge and down from the top (null
 * without ports), the handles beyond the left and right edges.
 */
export type FaceReach = {
  header: number;
  controls: number;
  labels: { left: number; bottom: number } | null;
  handles: { left: number; right: number; bottom: number };
};

// The kinds whose prompt box shows whatever their model takes.
const promptAlways = new Set(["TextNode", "VideoNode"]);
// The kinds whose error line keeps its line breaks and wraps.
const errorWraps = new Set(["TextNode", "VideoNode"]);

/** How many lines a text takes in a box of this width, wrapped at its blanks (a long word broken). */
export function wrappedLineCount(
  text: string,
  width: number,
  font: TextFont,
  measure: TextMeasure,
): number {
  let lines = 0;
  for (const paragraph of text.split("\n")) {
    lines += 1;
    let used = 0;
    // Each word with the blanks after it, which hang past the line's end.
    for (const word of paragraph.split(/(?<= )(?=[^ ])/)) {
      const bare = measure(word.trimEnd(), font);
      const blanks = measure(word, font) - bare;
      if (used > 0 && used + bare > width) {
        lines += 1;
        used = 0;
      }
      const broken = Math.max(0, Math.ceil(bare / width) - 1);
      lines += broken;
      used += bare - broken * width + blanks;
    }
  }
  return lines;
}

function controlsHeight(
  node: WorkflowNode,
  config: ModelConfig | undefined,
  measure: TextMeasure,
): number {
  const data = node.data as Record<string, unknown>;
  let height = PANEL_GAP_PX + CONTROLS_FRAME_PX + MODEL_ROW_PX;
  if (promptAlways.has(node.type ?? "") || (config !== undefined && needsPrompt(config))) {
    const inputs = data.inputs as Record<string, unknown> | undefined;
    const typed = typeof inputs?.prompt === "string" ? inputs.prompt : "";
    // The box takes the height of its text and one blank more.
    const lines =
      typed === ""
        ? 1
        : wrappedLineCount(`${typed} `, PROMPT_TEXT_WIDTH_PX, { size: 12, weight: 400 }, measure);
    height +=
      CONTROLS_ROW_GAP_PX + Math.min(PROMPT_MAX_PX, PROMPT_FRAME_PX + PROMPT_LINE_PX * lines);
  }
  const error = typeof data.errorMessage === "string" ? data.errorMessage : "";
  if (error !== "") {
    const lines = errorWraps.has(node.type ?? "")
      ? wrappedLineCount(error, ERROR_TEXT_WIDTH_PX, { size: 11, weight: 400 }, measure)
      : 1;
    height +=
      CONTROLS_ROW_GAP_PX + ERROR_FRAME_PX + Math.max(ERROR_BUTTON_PX, ERROR_LINE_PX * lines);
  }
  return height;
}

// The widest label of each model's ports, for each measure: a workflow's
// nodes share a handful of models.
const widestLabels = new WeakMap<TextMeasure, WeakMap<readonly ModelPort[], number>>();

function widestLabel(ports: readonly ModelPort[], measure: TextMeasure): number {
  let byPorts = widestLabels.get(measure);
  if (!byPorts) widestLabels.set(measure, (byPorts = new WeakMap()));
  let widest = byPorts.get(ports);
  if (widest === undefined) {
    widest = 0;
    for (const port of ports) {
      const font = { size: LABEL_TEXT_PX, weight: port.required ? 600 : 500 };
      let width = measure(port.label, font);
      if (port.required) width += ASTERISK_GAP_PX + measure("*", font);
      widest = Math.max(widest, width);
    }
    byPorts.set(ports, widest);
  }
  return widest;
}

const noReach: FaceReach = {
  header: 0,
  controls: 0,
  labels: null,
  handles: { left: 0, right: 0, bottom: 0 },
};
const outputOnly = { left: 0, right: HANDLE_OUTSET_PX, bottom: 0 };
const HEADER_PX = PANEL_GAP_PX + HEADER_FRAME_PX + HEADER_LINE_PX;

/** What the face of this node draws beyond its box when it shows all its parts. */
export function faceReach(node: WorkflowNode, measure: TextMeasure): FaceReach {
  if (node.type === "MediaUploadNode") {
    return { header: HEADER_PX, controls: 0, labels: null, handles: outputOnly };
  }
  if (!isGenerationNodeKind(node.type)) return noReach;
  const data = node.data as Record<string, unknown>;
  const config = nodeModelConfig(data);
  const ports = config?.ports ?? [];
  const textInputMode = node.type === "TextNode" && data.textInputMode === true;
  const count = ports.length;
  return {
    header: node.type === "TextNode" ? PANEL_GAP_PX + HEADER_FRAME_PX + MODE_SWITCH_PX : HEADER_PX,
    controls: textInputMode ? 0 : controlsHeight(node, config, measure),
    labels:
      count === 0
        ? null
        : {
            left: LABEL_OUTSET_PX + widestLabel(ports, measure),
            bottom: FIRST_PORT_TOP_PX - LABEL_RAISE_PX + PORT_SPACING_PX * count,
          },
    handles:
      count === 0
        ? outputOnly
        : {
            left: HANDLE_OUTSET_PX,
            right: HANDLE_OUTSET_PX,
            bottom: FIRST_PORT_TOP_PX + PORT_SPACING_PX * (count - 1) + HANDLE_SIZE_PX,
          },
  };
}
