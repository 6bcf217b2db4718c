import type { PortType } from "../types";

const exactKeys: ReadonlyArray<[PortType, readonly string[]]> = [
  [
    "text",
    [
      "prompt",
      "negative_prompt",
      "system_prompt",
      "system_instruction",
      "instruction",
      "instructions",
      "text",
    ],
  ],
  ["images", ["images", "input_images", "image_input"]],
  ["image", ["image", "input_reference", "start_image", "last_frame_image", "start_frame"]],
  ["video", ["video", "input_video"]],
  ["audio", ["audio", "input_audio"]],
];

/** The port type that a model input key suggests, or null. */
export function classifyInputKey(key: string): PortType | null {
  for (const [type, keys] of exactKeys) {
    if (keys.includes(key)) return type;
  }
  if (key.includes("prompt") || key.includes("text")) return "text";
  if (key.includes("image")) return "image";
  if (key.includes("video")) return "video";
  if (key.includes("audio")) return "audio";
  return null;
}
