// Every real description that Fal and Replicate publish in the fixtures
// converts into a configuration a node can run: its prompt key, its media
// ports with their types, its parameters with their options, ranges and
// defaults, and its output type. Registry items and Replicate replies go
// through the fetchers, as the app receives them.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../app/invoke";
import { buildFalModelConfig } from "./fal/buildFalModelConfig";
import { fetchFalModelConfig } from "./fal/FalModelCatalogue";
import type { ModelConfig, ModelParameter, OutputType } from "./modelConfig";
import { dynamicModelConfigCache } from "./modelConfigCache";
import { fetchReplicateModelConfig } from "./replicate/fetchReplicateModelConfig";

vi.mock("../app/invoke", () => ({ invoke: vi.fn() }));

const FIXTURES = "../../tests/fixtures/real-services";
const falDocuments = import.meta.glob<unknown>(
  "../../tests/fixtures/real-services/fal-openapi/*.json",
  {
    eager: true,
    import: "default",
  },
);
const registryFiles = import.meta.glob<unknown>(
  "../../tests/fixtures/real-services/fal-registry/*.json",
  { eager: true, import: "default" },
);
const replicateReplies = import.meta.glob<unknown>(
  "../../tests/fixtures/real-services/replicate-models/*.json",
  { eager: true, import: "default" },
);

type RegistryItem = { endpoint_id: string; metadata: Record<string, unknown>; openapi: unknown };

function fixture(files: Record<string, unknown>, folder: string, name: string): unknown {
  const document = files[`${FIXTURES}/${folder}/${name}`];
  if (document === undefined) throw new Error(`no fixture ${folder}/${name}`);
  return document;
}

// The registry items: one per file, and the six of the category dump.
function registryItems(): Map<string, RegistryItem> {
  const items = new Map<string, RegistryItem>();
  for (const content of Object.values(registryFiles)) {
    const list = (content as { models?: RegistryItem[] }).models ?? [content as RegistryItem];
    for (const item of list) items.set(item.endpoint_id, item);
  }
  return items;
}

type Expected = {
  promptKey: string;
  outputType: OutputType;
  /** "key:type", with "[]" after a list port and "!" after a required media port. */
  ports: string[];
  /** Parameter keys in order. */
  parameters: string[];
  /** Some parameters in full (options given by their values). */
  details?: (Omit<Partial<ModelParameter>, "options"> & { key: string; options?: unknown[] })[];
};

function summary(config: ModelConfig) {
  return {
    promptKey: config.promptKey,
    outputType: config.outputType,
    ports: config.ports.map(
      (p) =>
        `${p.key}:${p.type}${p.array ? "[]" : ""}${p.type !== "text" && p.required ? "!" : ""}`,
    ),
    parameters: config.parameters.map((p) => p.key),
  };
}

function expectConfig(config: ModelConfig, expected: Expected) {
  const { details = [], ...shape } = expected;
  expect(summary(config)).toEqual(shape);
  for (const detail of details) {
    const parameter = config.parameters.find((p) => p.key === detail.key);
    const { options, ...rest } = detail;
    expect(parameter, detail.key).toBeDefined();
    for (const [name, value] of Object.entries(rest)) {
      expect(parameter?.[name as keyof ModelParameter], `${detail.key}.${name}`).toEqual(value);
    }
    if (options) expect(parameter?.options?.map((o) => o.value)).toEqual(options);
    // An option's label is its value's text form.
    for (const option of parameter?.options ?? []) expect(option.label).toBe(String(option.value));
  }
}

afterEach(() => {
  dynamicModelConfigCache.clear();
  localStorage.clear();
  vi.unstubAllGlobals();
});

describe("Fal OpenAPI documents", () => {
  const cases: [string, Expected][] = [
    [
      "fal-ai__flux__dev.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["prompt:text"],
        parameters: [
          "image_size",
          "num_inference_steps",
          "seed",
          "guidance_scale",
          "num_images",
          "output_format",
          "acceleration",
        ],
        details: [
          {
            key: "image_size",
            type: "enum",
            options: [
              "square_hd",
              "square",
              "portrait_4_3",
              "portrait_16_9",
              "landscape_4_3",
              "landscape_16_9",
            ],
            defaultValue: "landscape_4_3",
          },
          {
            key: "num_inference_steps",
            type: "number",
            min: 1,
            max: 50,
            step: 1,
            defaultValue: 28,
          },
          {
            key: "guidance_scale",
            label: "Guidance scale (CFG)",
            min: 1,
            max: 20,
            defaultValue: 3.5,
            step: undefined,
          },
          { key: "seed", type: "number", step: 1, defaultValue: undefined },
        ],
      },
    ],
    [
      "fal-ai__flux-general.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["prompt:text", "reference_image_url:image", "negative_prompt:text"],
        parameters: [
          "image_size",
          "num_inference_steps",
          "seed",
          "guidance_scale",
          "real_cfg_scale",
          "use_real_cfg",
          "use_cfg_zero",
          "num_images",
          "reference_strength",
          "reference_start",
          "reference_end",
          "base_shift",
          "max_shift",
          "output_format",
          "use_beta_schedule",
          "sigma_schedule",
          "scheduler",
          "nag_scale",
          "nag_tau",
          "nag_alpha",
          "nag_end",
        ],
        details: [
          { key: "reference_strength", min: -3, max: 3, defaultValue: 0.65 },
          { key: "scheduler", type: "enum", options: ["euler", "dpmpp_2m"], defaultValue: "euler" },
          { key: "nag_scale", max: 10, min: undefined, defaultValue: 3 },
        ],
      },
    ],
    [
      "fal-ai__ideogram__v3.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["image_urls:image[]", "prompt:text", "negative_prompt:text"],
        parameters: [
          "rendering_speed",
          "style",
          "expand_prompt",
          "num_images",
          "seed",
          "style_preset",
          "image_size",
        ],
        details: [
          { key: "style", type: "enum", options: ["AUTO", "GENERAL", "REALISTIC", "DESIGN"] },
          { key: "image_size", type: "enum", defaultValue: "square_hd" },
          { key: "expand_prompt", type: "boolean", defaultValue: true },
        ],
      },
    ],
    [
      "fal-ai__kling-video__v2.6__pro__image-to-video.json",
      {
        promptKey: "prompt",
        outputType: "video",
        ports: [
          "prompt:text",
          "start_image_url:image!",
          "negative_prompt:text",
          "end_image_url:image",
        ],
        parameters: ["duration", "generate_audio"],
        details: [{ key: "duration", type: "enum", options: ["5", "10"], defaultValue: "5" }],
      },
    ],
    [
      "fal-ai__kling-video__o1__reference-to-video.json",
      {
        promptKey: "prompt",
        outputType: "video",
        ports: ["prompt:text", "image_urls:image[]"],
        parameters: ["duration", "aspect_ratio"],
        details: [{ key: "aspect_ratio", options: ["16:9", "9:16", "1:1"], defaultValue: "16:9" }],
      },
    ],
    [
      "fal-ai__veo3.1.json",
      {
        promptKey: "prompt",
        outputType: "video",
        ports: ["prompt:text", "negative_prompt:text"],
        parameters: [
          "aspect_ratio",
          "duration",
          "resolution",
          "generate_audio",
          "seed",
          "auto_fix",
        ],
        details: [
          { key: "duration", type: "enum", options: ["4s", "6s", "8s"], defaultValue: "8s" },
          { key: "resolution", options: ["720p", "1080p", "4k"], defaultValue: "720p" },
          { key: "auto_fix", type: "boolean", defaultValue: true },
        ],
      },
    ],
    [
      "fal-ai__wan__v2.2-a14b__text-to-video__lora.json",
      {
        promptKey: "prompt",
        outputType: "video",
        ports: ["prompt:text", "negative_prompt:text"],
        parameters: [
          "num_frames",
          "frames_per_second",
          "seed",
          "resolution",
          "aspect_ratio",
          "num_inference_steps",
          "enable_output_safety_checker",
          "enable_prompt_expansion",
          "acceleration",
          "guidance_scale",
          "guidance_scale_2",
          "shift",
          "interpolator_model",
          "num_interpolated_frames",
          "adjust_fps_for_interpolation",
          "video_quality",
          "video_write_mode",
          "reverse_video",
        ],
        details: [
          {
            key: "num_frames",
            label: "Number of Frames",
            min: 17,
            max: 161,
            step: 1,
            defaultValue: 81,
          },
          { key: "interpolator_model", options: ["none", "film", "rife"], defaultValue: "film" },
        ],
      },
    ],
    [
      "fal-ai__minimax__speech-2.6-hd.json",
      {
        promptKey: "prompt",
        outputType: "audio",
        ports: ["prompt:text"],
        parameters: ["language_boost", "output_format"],
        details: [
          { key: "output_format", type: "enum", options: ["url", "hex"], defaultValue: "hex" },
        ],
      },
    ],
    [
      "fal-ai__elevenlabs__tts__multilingual-v2.json",
      {
        promptKey: "prompt",
        outputType: "audio",
        ports: ["text:text", "previous_text:text", "next_text:text"],
        parameters: [
          "voice",
          "stability",
          "similarity_boost",
          "style",
          "speed",
          "timestamps",
          "language_code",
        ],
        details: [
          { key: "voice", type: "text", defaultValue: "Rachel" },
          { key: "speed", type: "number", min: 0.7, max: 1.2, defaultValue: 1 },
        ],
      },
    ],
    [
      "fal-ai__whisper.json",
      {
        promptKey: "prompt",
        outputType: "text",
        ports: ["audio_url:audio!", "prompt:text"],
        parameters: [
          "task",
          "language",
          "diarize",
          "chunk_level",
          "version",
          "batch_size",
          "num_speakers",
        ],
        details: [
          { key: "task", options: ["transcribe", "translate"], defaultValue: "transcribe" },
          { key: "num_speakers", type: "number", min: 1, step: 1 },
        ],
      },
    ],
    [
      "fal-ai__wizper.json",
      {
        promptKey: "prompt",
        outputType: "text",
        ports: ["audio_url:audio!"],
        parameters: [
          "task",
          "language",
          "chunk_level",
          "max_segment_len",
          "merge_chunks",
          "version",
        ],
        details: [
          { key: "language", type: "enum", defaultValue: "en" },
          { key: "version", type: "text", defaultValue: "3" },
        ],
      },
    ],
    [
      "fal-ai__ffmpeg-api__merge-audios.json",
      {
        promptKey: "prompt",
        outputType: "audio",
        ports: ["audio_urls:audio[]!"],
        parameters: ["output_format"],
        details: [{ key: "output_format", type: "enum" }],
      },
    ],
    [
      "openrouter__router.json",
      {
        promptKey: "prompt",
        outputType: "text",
        ports: ["prompt:text", "system_prompt:text"],
        parameters: ["model", "reasoning", "temperature", "max_tokens"],
        details: [
          { key: "temperature", min: 0, max: 2, defaultValue: 1 },
          { key: "max_tokens", min: 1, step: 1 },
        ],
      },
    ],
    [
      // The request body's reference leads nowhere and the output is empty:
      // only the prompt is left.
      "openrouter__router__openai__v1__chat__completions.json",
      { promptKey: "prompt", outputType: "image", ports: ["prompt:text"], parameters: [] },
    ],
    [
      "kling__v4__image-to-video.json",
      {
        promptKey: "prompt",
        outputType: "video",
        ports: [
          "prompt:text",
          "start_image_url:image!",
          "middle_image_urls:image[]",
          "end_image_url:image",
        ],
        parameters: ["duration", "resolution"],
        details: [
          { key: "duration", type: "number", min: 3, max: 30, step: 1, defaultValue: 5 },
          { key: "resolution", options: ["720p", "1080p"], defaultValue: "1080p" },
        ],
      },
    ],
  ];

  it("covers every document of the fixtures", () => {
    expect(cases.map(([name]) => `${FIXTURES}/fal-openapi/${name}`).sort()).toEqual(
      Object.keys(falDocuments).sort(),
    );
  });

  it.each(cases)("%s", (name, expected) => {
    const id = name.replace(".json", "").replaceAll("__", "/");
    const config = buildFalModelConfig(
      { provider: "fal", id },
      fixture(falDocuments, "fal-openapi", name),
    );
    expectConfig(config, expected);
    expect(config.model).toEqual({ provider: "fal", id });
    expect(config.id).toBe(`dynamic-fal-${id.replaceAll("/", "-")}`);
  });
});

describe("Fal registry items, fetched", () => {
  const items = registryItems();

  beforeEach(() => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async (url: string) => {
        const item = items.get(new URL(url).searchParams.get("endpoint_id") ?? "");
        return Response.json({ models: item ? [item] : [], has_more: false });
      }),
    );
  });

  const cases: [string, Expected][] = [
    [
      "fal-ai/elevenlabs/audio-isolation",
      {
        promptKey: "prompt",
        outputType: "audio",
        ports: ["audio_url:audio", "video_url:video"],
        parameters: [],
      },
    ],
    [
      "fal-ai/wan-effects",
      {
        promptKey: "prompt",
        outputType: "video",
        ports: ["image_url:image!"],
        parameters: [
          "subject",
          "effect_type",
          "num_frames",
          "frames_per_second",
          "seed",
          "aspect_ratio",
          "num_inference_steps",
          "lora_scale",
          "turbo_mode",
        ],
        details: [
          { key: "effect_type", type: "enum", defaultValue: "cakeify" },
          { key: "lora_scale", min: 0.1, max: 2, defaultValue: 1 },
        ],
      },
    ],
    [
      "fal-ai/hyper3d/rodin",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["prompt:text", "input_image_urls:image[]"],
        parameters: [
          "condition_mode",
          "seed",
          "geometry_file_format",
          "material",
          "quality",
          "use_hyper",
          "tier",
          "TAPose",
          "addons",
        ],
        details: [{ key: "seed", min: 0, max: 65535, step: 1 }],
      },
    ],
    [
      "fal-ai/flux-lora-fast-training",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["images_data_url:image!", "data_archive_format:image"],
        parameters: [
          "trigger_word",
          "create_masks",
          "steps",
          "is_style",
          "is_input_format_already_preprocessed",
        ],
      },
    ],
    [
      "openrouter/router",
      {
        promptKey: "prompt",
        outputType: "text",
        ports: ["prompt:text", "system_prompt:text"],
        parameters: ["model", "reasoning", "temperature", "max_tokens"],
      },
    ],
    [
      "openrouter/router/openai/v1/responses",
      { promptKey: "prompt", outputType: "image", ports: ["prompt:text"], parameters: [] },
    ],
    [
      "openrouter/router/openai/v1/embeddings",
      { promptKey: "prompt", outputType: "image", ports: ["prompt:text"], parameters: [] },
    ],
    [
      "openrouter/router/openai/v1/chat/completions",
      { promptKey: "prompt", outputType: "image", ports: ["prompt:text"], parameters: [] },
    ],
    [
      "fal-ai/qwen-3-guard",
      { promptKey: "prompt", outputType: "image", ports: ["prompt:text"], parameters: [] },
    ],
    [
      "fal-ai/video-prompt-generator",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["image_url:image"],
        parameters: [
          "input_concept",
          "style",
          "camera_style",
          "camera_direction",
          "pacing",
          "special_effects",
          "custom_elements",
          "model",
          "prompt_length",
        ],
        details: [
          { key: "prompt_length", options: ["Short", "Medium", "Long"], defaultValue: "Medium" },
        ],
      },
    ],
  ];

  it.each(cases)("%s", async (id, expected) => {
    const config = await fetchFalModelConfig("key", id);
    expectConfig(config, expected);
    const metadata = items.get(id)!.metadata;
    expect(config.label).toBe(metadata.display_name);
    expect(config.description).toBe(metadata.description);
    expect(dynamicModelConfigCache.get(`fal:${id}`)).toBe(config);
  });

  it.each([
    ["fal-ai/kling-video/v1/pro/image-to-video", "OpenAPI schema not available for this endpoint"],
    ["fal-ai/hyper-sdxl", "Failed to fetch OpenAPI schema"],
  ])("%s carries an expansion error: nothing is cached", async (id, message) => {
    await expect(fetchFalModelConfig("key", id)).rejects.toThrow(
      `OpenAPI expansion failed for ${id}: {"code":"expansion_failed","message":"${message}"}`,
    );
    expect(dynamicModelConfigCache.size).toBe(0);
  });

  it("covers every item of the fixtures", () => {
    const covered = [
      ...cases.map(([id]) => id),
      "fal-ai/kling-video/v1/pro/image-to-video",
      "fal-ai/hyper-sdxl",
    ];
    expect(covered.sort()).toEqual([...items.keys()].sort());
  });
});

describe("Replicate model replies, fetched", () => {
  const cases: [string, Expected][] = [
    [
      "stability-ai__sdxl.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["prompt:text", "negative_prompt:text", "image:image", "mask:image"],
        parameters: [
          "width",
          "height",
          "num_outputs",
          "scheduler",
          "num_inference_steps",
          "guidance_scale",
          "prompt_strength",
          "seed",
          "refine",
          "high_noise_frac",
          "refine_steps",
          "apply_watermark",
          "lora_scale",
          "replicate_weights",
        ],
        details: [
          {
            key: "refine",
            type: "enum",
            options: ["no_refiner", "expert_ensemble_refiner", "base_image_refiner"],
            defaultValue: "no_refiner",
          },
          { key: "num_outputs", min: 1, max: 4, step: 1, defaultValue: 1 },
        ],
      },
    ],
    [
      "philz1337x__clarity-upscaler.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["image:image!", "prompt:text", "negative_prompt:text", "mask:image"],
        parameters: [
          "scale_factor",
          "dynamic",
          "creativity",
          "resemblance",
          "tiling_width",
          "tiling_height",
          "sd_model",
          "scheduler",
          "num_inference_steps",
          "seed",
          "downscaling",
          "downscaling_resolution",
          "lora_links",
          "custom_sd_model",
          "sharpen",
          "handfix",
          "pattern",
          "output_format",
        ],
        details: [
          {
            key: "tiling_width",
            type: "enum",
            options: [16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 256],
            defaultValue: 112,
          },
          { key: "output_format", options: ["webp", "jpg", "png"], defaultValue: "png" },
        ],
      },
    ],
    [
      "fofr__tooncrafter.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: [
          "prompt:text",
          "negative_prompt:text",
          "image_1:image!",
          "image_2:image!",
          ...[3, 4, 5, 6, 7, 8, 9, 10].map((n) => `image_${n}:image`),
        ],
        parameters: ["max_width", "max_height", "loop", "interpolate", "color_correction", "seed"],
        details: [{ key: "max_width", min: 256, max: 768, step: 1, defaultValue: 512 }],
      },
    ],
    [
      "ideogram-ai__ideogram-v2.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["prompt:text", "negative_prompt:text", "image:image", "mask:image"],
        parameters: ["aspect_ratio", "resolution", "magic_prompt_option", "style_type", "seed"],
        details: [
          { key: "magic_prompt_option", options: ["Auto", "On", "Off"], defaultValue: "Auto" },
        ],
      },
    ],
    [
      // The array of tokens counts as "image".
      "meta__llama-2-70b-chat.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["prompt:text", "system_prompt:text"],
        parameters: [
          "max_new_tokens",
          "min_new_tokens",
          "temperature",
          "top_p",
          "top_k",
          "stop_sequences",
          "seed",
          "debug",
          "replicate_weights",
        ],
        details: [{ key: "temperature", min: 0.01, max: 5, defaultValue: 0.75, step: undefined }],
      },
    ],
    [
      "yorickvp__llava-v1.6-34b.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["image:image", "prompt:text"],
        parameters: ["top_p", "temperature", "max_tokens"],
      },
    ],
    [
      "meta__musicgen.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["prompt:text", "input_audio:audio"],
        parameters: [
          "model_version",
          "duration",
          "continuation",
          "continuation_start",
          "continuation_end",
          "multi_band_diffusion",
          "normalization_strategy",
          "top_k",
          "top_p",
          "temperature",
          "classifier_free_guidance",
          "output_format",
          "seed",
        ],
        details: [
          {
            key: "model_version",
            options: ["stereo-melody-large", "stereo-large", "melody-large", "large"],
            defaultValue: "stereo-melody-large",
          },
        ],
      },
    ],
    [
      "suno-ai__bark.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["prompt:text", "history_prompt:text", "custom_history_prompt:image"],
        parameters: ["text_temp", "waveform_temp", "output_full"],
      },
    ],
    [
      // "input_text" is no prompt word, and Replicate has no text ports
      // beyond prompts: it is a text parameter.
      "cjwbw__seamless_communication.json",
      {
        promptKey: "prompt",
        outputType: "image",
        ports: ["input_audio:audio"],
        parameters: [
          "task_name",
          "input_text",
          "input_text_language",
          "target_language_with_speech",
          "target_language_text_only",
          "max_input_audio_length",
        ],
        details: [{ key: "input_text", type: "text" }],
      },
    ],
  ];

  beforeEach(() => {
    vi.mocked(invoke).mockReset();
  });

  function replyFor(name: string): unknown {
    return fixture(replicateReplies, "replicate-models", name);
  }

  it.each(cases)("%s", async (name, expected) => {
    const [owner, model] = name.replace(".json", "").split("__") as [string, string];
    const reply = replyFor(name) as { latest_version: { id: string }; description: string };
    vi.mocked(invoke).mockResolvedValueOnce(reply);
    const config = await fetchReplicateModelConfig("r8_token", owner, model);
    expectConfig(config, expected);
    expect(config.model).toEqual({ owner, name: model, version: reply.latest_version.id });
    expect(config.description).toBe(reply.description);
    expect(dynamicModelConfigCache.get(`${owner}/${model}`)).toBe(config);
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("a model without a version has no schema, after one backend call", async () => {
    vi.mocked(invoke).mockResolvedValueOnce(replyFor("mattt__empty.json"));
    await expect(fetchReplicateModelConfig("r8_token", "mattt", "empty")).rejects.toThrow(
      "No schema found for mattt/empty",
    );
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(dynamicModelConfigCache.size).toBe(0);
  });

  it("covers every reply of the fixtures", () => {
    const covered = [...cases.map(([name]) => name), "mattt__empty.json"];
    expect(covered.map((name) => `${FIXTURES}/replicate-models/${name}`).sort()).toEqual(
      Object.keys(replicateReplies).sort(),
    );
  });
});
