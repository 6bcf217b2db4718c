import { z } from "zod";
import { isRecord } from "../../app/persistedStorage";

// The registry's reply as the interface uses it: keys it does not list are
// dropped. A null in an optional metadata field counts as absent, so that one
// sparse entry does not reject a whole page.

const optionalText = z
  .string()
  .nullish()
  .transform((value) => value ?? undefined);

export const falModelMetadataSchema = z.object({
  display_name: optionalText,
  description: optionalText,
  category: optionalText,
  status: optionalText,
  tags: z
    .array(z.string())
    .nullish()
    .transform((value) => value ?? undefined),
  thumbnail_url: optionalText,
  model_url: optionalText,
  updated_at: optionalText,
});

// Taken as it is (no copy): a document may hold any key, "__proto__" included.
const jsonObject = z.custom<Record<string, unknown>>(isRecord, "Expected a JSON object");

export const falModelEntrySchema = z.object({
  endpoint_id: z.string(),
  metadata: falModelMetadataSchema.nullish().transform((value) => value ?? undefined),
  openapi: jsonObject.optional(),
});

export const falModelSearchResponseSchema = z.object({
  models: z.array(falModelEntrySchema),
  next_cursor: z.string().nullable().optional(),
  has_more: z.boolean().optional(),
});

export type FalModelMetadata = z.infer<typeof falModelMetadataSchema>;
export type FalModelEntry = z.infer<typeof falModelEntrySchema>;
export type FalModelSearchResponse = z.infer<typeof falModelSearchResponseSchema>;
