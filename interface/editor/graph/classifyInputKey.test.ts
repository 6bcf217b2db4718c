import { describe, expect, it } from "vitest";
import { classifyInputKey } from "./classifyInputKey";

describe("classifyInputKey", () => {
  it.each([
    // exact names
    ["prompt", "text"],
    ["negative_prompt", "text"],
    ["system_instruction", "text"],
    ["instructions", "text"],
    ["text", "text"],
    ["images", "images"],
    ["input_images", "images"],
    ["image_input", "images"],
    ["image", "image"],
    ["input_reference", "image"],
    ["last_frame_image", "image"],
    ["start_frame", "image"],
    ["video", "video"],
    ["input_video", "video"],
    ["audio", "audio"],
    ["input_audio", "audio"],
    // by what the key contains, "prompt"/"text" first
    ["image_urls", "image"],
    ["image_prompt", "text"],
    ["text_to_video", "text"],
    ["reference_image_url", "image"],
    ["image_video_mix", "image"],
    ["video_url", "video"],
    ["audio_url", "audio"],
    // nothing to go by
    ["mask", null],
    ["seed", null],
    ["", null],
  ])("%s gives %s", (key, type) => {
    expect(classifyInputKey(key)).toBe(type);
  });
});
