import { describe, expect, it } from "vitest";
import type { ModelPort } from "../../models/modelConfig";
import { firstCompatiblePort, isPortCompatible } from "./portCompatibility";

describe("isPortCompatible", () => {
  const outputs = ["image", "video", "text", "audio", "media"] as const;
  const ports = ["text", "image", "images", "video", "audio"] as const;
  const accepted: Record<(typeof outputs)[number], readonly string[]> = {
    image: ["image", "images"],
    video: ["video"],
    text: ["text"],
    audio: ["audio"],
    media: ports,
  };

  it.each(outputs.flatMap((output) => ports.map((port) => [output, port] as const)))(
    "%s feeding %s",
    (output, port) => {
      expect(isPortCompatible(output, port)).toBe(accepted[output].includes(port));
    },
  );

  it("accepts anything into a media port", () => {
    expect(isPortCompatible("video", "media")).toBe(true);
  });
});

describe("firstCompatiblePort", () => {
  const ports: ModelPort[] = [
    { key: "prompt", label: "Prompt", type: "text" },
    { key: "image_url", label: "Image", type: "image" },
    { key: "video_url", label: "Video", type: "video" },
    { key: "end_image_url", label: "End", type: "image" },
  ];

  it.each([
    ["image", "port:image_url"],
    ["video", "port:video_url"],
    ["text", "port:prompt"],
    ["media", "port:prompt"],
    ["audio", null],
  ] as const)("%s goes to %s", (output, handle) => {
    expect(firstCompatiblePort(output, ports)).toBe(handle);
  });

  it("gives null for a model without ports", () => {
    expect(firstCompatiblePort("media", [])).toBeNull();
  });
});
