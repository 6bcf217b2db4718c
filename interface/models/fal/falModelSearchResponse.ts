import { z } from "zod";
import { isRecord } from "../../app/persistedStorage";

// The registry's reply as the interface uses it: keys it does not list are
// dropped. A null in an optional metadata field counts as absent, so that one
// sparse entry does not reject a whole page.

const optionalText = z
  .string()
  .nullish()
  .transform((value) => value ?? undefined);

/** What the registry says of a model, every part optional. */
export type FalModelMetadata = {
  display_name?: string;
  description?: string;
  category?: string;
  status?: string;
  tags?: string[];
  thumbnail_url?: string;
  model_url?: string;
  updated_at?: string;
};

/** One registry entry; `openapi` is there when the document was asked for. */
export type FalModelEntry = {
  endpoint_id: string;
  metadata?: FalModelMetadata;
  openapi?: Record<string, unknown>;
};

/** One page of the registry. */
export type FalModelSearchResponse = {
  models: FalModelEntry[];
  next_cursor?: string | null;
  has_more?: boolean;
};

const falModelMetadataSchema = z.object({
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

const falModelEntrySchema = z.object({
  endpoint_id: z.string(),
  metadata: falModelMetadataSchema.nullish().transform((value) => value ?? undefined),
  openapi: jsonObject.optional(),
});

export const falModelSearchResponseSchema: z.ZodType<FalModelSearchResponse> = z.object({
  models: z.array(falModelEntrySchema),
  next_cursor: z.string().nullable().optional(),
  has_more: z.boolean().optional(),
});
