import type { ModelConfig, ModelParameter, ModelPort, ParameterOptionValue } from "../modelConfig";

function options(
  values: readonly ParameterOptionValue[],
  label = (value: ParameterOptionValue) => String(value),
) {
  return values.map((value) => ({ value, label: label(value) }));
}

const seconds = (value: ParameterOptionValue) => `${value}s`;

function klingParameters(): ModelParameter[] {
  const durations = Array.from({ length: 13 }, (_, i) => String(i + 3));
  return [
    {
      key: "duration",
      label: "Duration",
      type: "enum",
      options: options(durations, seconds),
      defaultValue: "5",
    },
    {
      key: "aspect_ratio",
      label: "Aspect Ratio",
      type: "enum",
      options: options(["16:9", "9:16", "1:1"]),
      defaultValue: "16:9",
    },
    { key: "generate_audio", label: "Generate Audio", type: "boolean", defaultValue: false },
  ];
}

function veoParameters(): ModelParameter[] {
  return [
    {
      key: "duration",
      label: "Duration",
      type: "enum",
      options: options(["4s", "6s", "8s"]),
      defaultValue: "8s",
    },
    {
      key: "aspect_ratio",
      label: "Aspect Ratio",
      type: "enum",
      options: options(["16:9", "9:16"]),
      defaultValue: "16:9",
    },
    {
      key: "resolution",
      label: "Resolution",
      type: "enum",
      options: options(["720p", "1080p", "4k"], (value) => (value === "4k" ? "4K" : String(value))),
      defaultValue: "720p",
    },
    { key: "generate_audio", label: "Generate Audio", type: "boolean", defaultValue: true },
    { key: "auto_fix", label: "Auto Fix Prompt", type: "boolean", defaultValue: true },
  ];
}

// Sora takes its duration as a number, not a string.
function soraParameters(): ModelParameter[] {
  return [
    {
      key: "duration",
      label: "Duration",
      type: "enum",
      options: options([4, 8, 12], seconds),
      defaultValue: 4,
    },
    {
      key: "aspect_ratio",
      label: "Aspect Ratio",
      type: "enum",
      options: options(["16:9", "9:16"]),
      defaultValue: "16:9",
    },
  ];
}

function soraProParameters(): ModelParameter[] {
  return [
    ...soraParameters(),
    {
      key: "resolution",
      label: "Resolution",
      type: "enum",
      options: options(["720p", "1080p"]),
      defaultValue: "1080p",
    },
  ];
}

function videoPorts(withVideo: boolean): ModelPort[] {
  const ports: ModelPort[] = [
    { key: "prompt", label: "Prompt", type: "text" },
    { key: "image_url", label: "Image", type: "image", required: false },
  ];
  if (withVideo) ports.push({ key: "video_url", label: "Video", type: "video", required: false });
  return ports;
}

type VideoEntry = {
  id: string;
  label: string;
  modelId: string;
  editEndpoint: string;
  videoEndpoint?: string;
  parameters: ModelParameter[];
  description: string;
};

function videoEntry(entry: VideoEntry): ModelConfig {
  const config: ModelConfig = {
    id: entry.id,
    label: entry.label,
    description: entry.description,
    model: { provider: "fal", id: entry.modelId },
    outputType: "video",
    promptKey: "prompt",
    ports: videoPorts(entry.videoEndpoint !== undefined),
    parameters: entry.parameters,
    editEndpoint: entry.editEndpoint,
    previewAspectRatioKey: "aspect_ratio",
  };
  if (entry.videoEndpoint !== undefined) config.videoEndpoint = entry.videoEndpoint;
  return config;
}

export const videoCatalogue: readonly ModelConfig[] = [
  videoEntry({
    id: "kling-3.0-standard",
    label: "Kling 3.0 Standard",
    modelId: "fal-ai/kling-video/o3/standard/text-to-video",
    editEndpoint: "fal-ai/kling-video/o3/standard/image-to-video",
    videoEndpoint: "fal-ai/kling-video/o3/standard/video-to-video/edit",
    parameters: klingParameters(),
    description: "Kling O3 Standard, text-to-video, image-to-video, video editing",
  }),
  videoEntry({
    id: "kling-3.0-pro",
    label: "Kling 3.0 Pro",
    modelId: "fal-ai/kling-video/o3/pro/text-to-video",
    editEndpoint: "fal-ai/kling-video/o3/pro/image-to-video",
    videoEndpoint: "fal-ai/kling-video/o3/pro/video-to-video/edit",
    parameters: klingParameters(),
    description: "Kling O3 Pro, higher quality text-to-video, image-to-video, video editing",
  }),
  videoEntry({
    id: "veo-3.1-fast",
    label: "Veo 3.1 Fast",
    modelId: "fal-ai/veo3.1/fast",
    editEndpoint: "fal-ai/veo3.1/fast/image-to-video",
    videoEndpoint: "fal-ai/veo3.1/fast/extend-video",
    parameters: veoParameters(),
    description: "Google Veo 3.1 Fast, cost-effective text-to-video with audio",
  }),
  videoEntry({
    id: "veo-3.1",
    label: "Veo 3.1",
    modelId: "fal-ai/veo3.1",
    editEndpoint: "fal-ai/veo3.1/image-to-video",
    videoEndpoint: "fal-ai/veo3.1/extend-video",
    parameters: veoParameters(),
    description: "Google Veo 3.1, advanced text-to-video with audio",
  }),
  videoEntry({
    id: "sora-2",
    label: "Sora 2",
    modelId: "fal-ai/sora-2/text-to-video",
    editEndpoint: "fal-ai/sora-2/image-to-video",
    parameters: soraParameters(),
    description: "OpenAI Sora 2, text-to-video and image-to-video",
  }),
  videoEntry({
    id: "sora-2-pro",
    label: "Sora 2 Pro",
    modelId: "fal-ai/sora-2/text-to-video/pro",
    editEndpoint: "fal-ai/sora-2/image-to-video/pro",
    parameters: soraProParameters(),
    description: "OpenAI Sora 2 Pro, higher quality text-to-video and image-to-video",
  }),
];
