import { describe, expect, it } from "vitest";
import { normalizeEndpointId, queueAppId } from "./endpointId";

describe("endpoint ids", () => {
  it.each([
    ["fal-ai/flux/dev", "fal-ai/flux/dev", "fal-ai/flux"],
    [
      "fal-ai/kling-video/o3/standard/text-to-video",
      "fal-ai/kling-video/o3/standard/text-to-video",
      "fal-ai/kling-video",
    ],
    ["workflows/me/my-flow/run", "workflows/me/my-flow/run", "workflows/me/my-flow"],
    ["comfy/me/graph", "comfy/me/graph", "comfy/me/graph"],
    ["12345-my-app", "12345/my-app", "12345/my-app"],
  ])("%s is submitted as %s and followed under %s", (id, submitted, app) => {
    expect(normalizeEndpointId(id)).toBe(submitted);
    expect(queueAppId(id)).toBe(app);
  });

  it.each(["flux", "12345_app", "-app", ""])("refuses %j", (id) => {
    expect(() => normalizeEndpointId(id)).toThrow(
      `Invalid app id: ${id}. Must be in the format <appOwner>/<appId>`,
    );
  });
});
