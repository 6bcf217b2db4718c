import type { ModelConfig, ModelParameter, ModelPort, SizeOptions } from "../modelConfig";

// Text models run through the language-model router; media inputs go to the
// router route of their kind, where the model has one.
const VISION_ROUTE = "openrouter/router/vision";
const VIDEO_ROUTE = "openrouter/router/video";
const AUDIO_ROUTE = "openrouter/router/audio";

type Routes = { vision?: true; video?: true; audio?: true };

const allMedia: Routes = { vision: true, video: true, audio: true };
const visionOnly: Routes = { vision: true };
const textOnly: Routes = {};

function textSize(): SizeOptions {
  return { label: "Size", options: [{ value: "auto", label: "Auto", group: "AUTO", patch: {} }] };
}

function textParameters(): ModelParameter[] {
  return [
    {
      key: "temperature",
      label: "Temperature",
      type: "number",
      min: 0,
      max: 2,
      step: 0.1,
      defaultValue: 0.7,
    },
    {
      key: "max_tokens",
      label: "Max Tokens",
      type: "number",
      min: 1,
      max: 8192,
      step: 1,
      defaultValue: 1024,
    },
  ];
}

function textEntry(
  id: string,
  label: string,
  routerModel: string,
  routes: Routes,
  description: string,
): ModelConfig {
  const ports: ModelPort[] = [
    { key: "prompt", label: "Prompt", type: "text" },
    { key: "system_prompt", label: "System Prompt", type: "text" },
  ];
  if (routes.vision)
    ports.push({ key: "image_url", label: "Image", type: "image", required: false });
  if (routes.video)
    ports.push({ key: "video_url", label: "Video", type: "video", required: false });
  if (routes.audio)
    ports.push({ key: "audio_url", label: "Audio", type: "audio", required: false });
  const config: ModelConfig = {
    id,
    label,
    description,
    model: { provider: "fal", id: routerModel },
    outputType: "text",
    promptKey: "prompt",
    ports,
    parameters: textParameters(),
    routerModel,
    size: textSize(),
  };
  if (routes.vision) config.visionEndpoint = VISION_ROUTE;
  if (routes.video) config.videoEndpoint = VIDEO_ROUTE;
  if (routes.audio) config.audioEndpoint = AUDIO_ROUTE;
  return config;
}

export const textCatalogue: readonly ModelConfig[] = [
  textEntry(
    "gemini-3-pro",
    "Gemini 3 Pro",
    "google/gemini-3-pro-preview",
    allMedia,
    "Google Gemini 3 Pro, text, vision, video & audio",
  ),
  textEntry(
    "gemini-3-flash",
    "Gemini 3 Flash",
    "google/gemini-3-flash-preview",
    allMedia,
    "Google Gemini 3 Flash, fast text, vision, video & audio",
  ),
  textEntry(
    "gemini-2.5-pro",
    "Gemini 2.5 Pro",
    "google/gemini-2.5-pro",
    allMedia,
    "Google Gemini 2.5 Pro, text, vision, video & audio",
  ),
  textEntry("gpt-5.2", "GPT 5.2", "openai/gpt-5.2", visionOnly, "OpenAI GPT 5.2, text & vision"),
  textEntry(
    "gpt-5-mini",
    "GPT 5 Mini",
    "openai/gpt-5-mini",
    textOnly,
    "OpenAI GPT 5 Mini, fast text-only",
  ),
  textEntry(
    "gpt-5-nano",
    "GPT 5 Nano",
    "openai/gpt-5-nano",
    textOnly,
    "OpenAI GPT 5 Nano, lightweight text-only",
  ),
  textEntry(
    "claude-opus-4.6",
    "Claude Opus 4.6",
    "anthropic/claude-opus-4.6",
    visionOnly,
    "Anthropic Claude Opus 4.6, text & vision",
  ),
  textEntry(
    "claude-sonnet-4.5",
    "Claude Sonnet 4.5",
    "anthropic/claude-sonnet-4.5",
    visionOnly,
    "Anthropic Claude Sonnet 4.5, text & vision",
  ),
  textEntry(
    "claude-haiku-4.5",
    "Claude Haiku 4.5",
    "anthropic/claude-haiku-4.5",
    visionOnly,
    "Anthropic Claude Haiku 4.5, fast text & vision",
  ),
];
