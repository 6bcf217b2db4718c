import type { ModelConfig, ModelPort } from "../modelConfig";

// Parameters come from each model's imported description.

const promptPort: ModelPort = { key: "prompt", label: "Prompt", type: "text" };
const imageListPort: ModelPort = { key: "image_urls", label: "Images", type: "image", array: true };
const singleImagePort: ModelPort = { key: "image_url", label: "Images", type: "image" };

function imageEntry(
  id: string,
  label: string,
  modelId: string,
  editEndpoint: string,
  imagePort: ModelPort,
  description: string,
): ModelConfig {
  return {
    id,
    label,
    description,
    model: { provider: "fal", id: modelId },
    outputType: "image",
    promptKey: "prompt",
    ports: [{ ...promptPort }, { ...imagePort }],
    parameters: [],
    editEndpoint,
  };
}

export const imageCatalogue: readonly ModelConfig[] = [
  imageEntry(
    "nano-banana-pro",
    "Nano Banana Pro",
    "fal-ai/nano-banana-pro",
    "fal-ai/nano-banana-pro/edit",
    imageListPort,
    "Fal nano-banana pro, text-to-image or image editing",
  ),
  imageEntry(
    "gpt-image-1-5",
    "GPT Image 1.5",
    "fal-ai/gpt-image-1.5",
    "fal-ai/gpt-image-1.5/edit",
    imageListPort,
    "Fal GPT Image 1.5, text-to-image or image editing",
  ),
  imageEntry(
    "grok-imagine-image",
    "Grok Imagine Image",
    "xai/grok-imagine-image",
    "xai/grok-imagine-image/edit",
    singleImagePort,
    "xAI Grok Imagine, text-to-image or image editing via Fal",
  ),
  imageEntry(
    "nano-banana",
    "Nano Banana",
    "fal-ai/nano-banana",
    "fal-ai/nano-banana/edit",
    imageListPort,
    "Fal nano-banana, text-to-image or image editing",
  ),
  imageEntry(
    "seedream-4-5",
    "Seedream 4.5",
    "fal-ai/bytedance/seedream/v4.5/text-to-image",
    "fal-ai/bytedance/seedream/v4.5/edit",
    imageListPort,
    "ByteDance Seedream 4.5, text-to-image or image editing",
  ),
  imageEntry(
    "seedream-4",
    "Seedream 4",
    "fal-ai/bytedance/seedream/v4/text-to-image",
    "fal-ai/bytedance/seedream/v4/edit",
    imageListPort,
    "ByteDance Seedream 4, text-to-image or image editing",
  ),
];
