// The word lists by which the converters sort input keys. Keys are compared
// in lower case; ports and parameters keep the key as written.

const skippedKeys = [
  "api_key",
  "webhook",
  "webhook_events_filter",
  "disable_safety_checker",
  "safety_checker",
];
const falSkippedKeys = [...skippedKeys, "enable_safety_checker", "sync_mode"];

export const videoWords = ["video", "video_path", "input_video", "first_frame"];
export const audioWords = ["audio", "audio_path", "input_audio", "speech", "voice_audio"];
export const falImageWords = [
  "image",
  "img",
  "photo",
  "mask",
  "init_image",
  "control_image",
  "reference_image",
  "style_image",
  "face_image",
  "input_image",
  "image_path",
  "face",
  "subject",
];

const promptWords = ["prompt", "negative_prompt", "system_prompt", "instruction", "instructions"];

const falTextWords = [
  "text",
  "previous_text",
  "next_text",
  "input_text",
  "caption",
  "lyrics",
  "transcript",
  "context",
  "content",
  "message",
  "description",
  "story",
  "dialogue",
  "script",
  "subtitle",
  "subtitles",
];

/** Keys ending in "_url" that name no media (weights, settings, call-backs). */
export const falNonMediaUrlKeys = [
  "lora_url",
  "model_url",
  "checkpoint_url",
  "config_url",
  "webhook_url",
  "callback_url",
  "base_url",
];

/** Inputs no node shows: credentials, call-backs and the safety switches. */
export function isSkippedKey(key: string, provider: "fal" | "replicate"): boolean {
  return (provider === "fal" ? falSkippedKeys : skippedKeys).includes(key.toLowerCase());
}

export function containsAnyWord(key: string, words: readonly string[]): boolean {
  const k = key.toLowerCase();
  return words.some((word) => k.includes(word));
}

function isOrEndsWith(k: string, words: readonly string[]): boolean {
  return words.some((word) => k === word || k.endsWith(`_${word}`));
}

/** A text input that receives the prompt (or another instruction to the model). */
export function isPromptKey(key: string, type: string): boolean {
  return type === "string" && isOrEndsWith(key.toLowerCase(), promptWords);
}

/** A Fal text input that a text node can feed, other than a prompt. */
export function isTextInputKey(key: string, type: string): boolean {
  const k = key.toLowerCase();
  return (
    type === "string" &&
    (isOrEndsWith(k, falTextWords) || falTextWords.some((word) => k.startsWith(`${word}_`)))
  );
}
