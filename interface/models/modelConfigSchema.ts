import { z } from "zod";
import type { ModelConfig } from "./modelConfig";

// Checks a stored configuration before the interface relies on it. Objects
// are loose: keys this version does not know are kept, not stripped.

const modelRefSchema = z.union([
  z.looseObject({
    provider: z.enum(["fal", "replicate"]),
    id: z.string(),
    version: z.string().optional(),
  }),
  z.looseObject({ owner: z.string(), name: z.string(), version: z.string() }),
]);

const portSchema = z.looseObject({
  key: z.string(),
  label: z.string(),
  type: z.enum(["text", "image", "video", "audio"]),
  required: z.boolean().optional(),
  array: z.boolean().optional(),
});

const parameterSchema = z.looseObject({
  key: z.string(),
  label: z.string(),
  type: z.enum(["enum", "boolean", "number", "text"]),
  options: z
    .array(z.looseObject({ value: z.union([z.string(), z.number()]), label: z.string() }))
    .optional(),
  defaultValue: z.unknown().optional(),
  min: z.number().optional(),
  max: z.number().optional(),
  step: z.number().optional(),
});

const sizeSchema = z.looseObject({
  label: z.string(),
  options: z.array(
    z.looseObject({
      value: z.string(),
      label: z.string(),
      group: z.string(),
      patch: z.record(z.string(), z.unknown()),
    }),
  ),
});

export const modelConfigSchema: z.ZodType<ModelConfig> = z.looseObject({
  id: z.string(),
  label: z.string(),
  description: z.string(),
  model: modelRefSchema,
  outputType: z.enum(["image", "video", "text", "audio"]),
  promptKey: z.string(),
  ports: z.array(portSchema),
  parameters: z.array(parameterSchema),
  editEndpoint: z.string().optional(),
  videoEndpoint: z.string().optional(),
  routerModel: z.string().optional(),
  visionEndpoint: z.string().optional(),
  audioEndpoint: z.string().optional(),
  previewAspectRatioKey: z.string().optional(),
  size: sizeSchema.optional(),
});
