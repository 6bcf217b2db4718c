import { modelRefId, type ModelRef } from "./modelRef";

export type ModelIconRow = {
  /** Lower-case text looked for in the model id. */
  substring: string;
  file: string;
  /** Drawn white rather than in its own colours. */
  mono: boolean;
};

export type ModelIcon = {
  url: string;
  mono: boolean;
};

const ICON_BASE = "/models-icons/";

// Earlier rows win: maker words before product words, "fal-ai" last.
export const modelIconTable: readonly ModelIconRow[] = [
  { substring: "flux", file: "flux.svg", mono: true },
  { substring: "openai", file: "openai.svg", mono: true },
  { substring: "gpt", file: "openai.svg", mono: true },
  { substring: "dall-e", file: "openai.svg", mono: true },
  { substring: "sora", file: "openai.svg", mono: true },
  { substring: "claude", file: "anthropic.svg", mono: true },
  { substring: "anthropic", file: "anthropic.svg", mono: true },
  { substring: "grok", file: "grok.svg", mono: true },
  { substring: "xai", file: "xai.svg", mono: true },
  { substring: "ideogram", file: "ideogram.svg", mono: true },
  { substring: "moonshot", file: "moonshot.svg", mono: true },
  { substring: "topaz", file: "topazlabs.svg", mono: true },
  { substring: "zai", file: "zai.svg", mono: true },
  { substring: "nano-banana", file: "gemini-color.svg", mono: false },
  { substring: "gemini", file: "gemini-color.svg", mono: false },
  { substring: "google", file: "google-color.svg", mono: false },
  { substring: "imagen", file: "google-color.svg", mono: false },
  { substring: "hunyuan", file: "hunyuan-color.svg", mono: false },
  { substring: "elevenlabs", file: "elevenlabs.svg", mono: true },
  { substring: "veo", file: "deepmind-color.svg", mono: false },
  { substring: "kling", file: "kling-color.svg", mono: false },
  { substring: "bytedance", file: "bytedance-color.svg", mono: false },
  { substring: "qwen", file: "qwen-color.svg", mono: false },
  { substring: "vidu", file: "vidu-color.svg", mono: false },
  { substring: "deepseek", file: "deepseek-color.svg", mono: false },
  { substring: "luma", file: "luma-color.svg", mono: false },
  { substring: "llama", file: "meta-color.svg", mono: false },
  { substring: "meta", file: "meta-color.svg", mono: false },
  { substring: "minimax", file: "minimax-color.svg", mono: false },
  { substring: "mistral", file: "mistral-color.svg", mono: false },
  { substring: "stability", file: "stability-color.svg", mono: false },
  { substring: "stable-diffusion", file: "stability-color.svg", mono: false },
  { substring: "sdxl", file: "stability-color.svg", mono: false },
  { substring: "fal-ai", file: "fal-color.svg", mono: false },
];

/** The model maker's icon, found by the first table row the model id contains. */
export function modelIconFor(ref: ModelRef): ModelIcon | undefined {
  const id = modelRefId(ref).toLowerCase();
  const row = modelIconTable.find((candidate) => id.includes(candidate.substring));
  return row ? { url: ICON_BASE + row.file, mono: row.mono } : undefined;
}
