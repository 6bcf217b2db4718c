import { z } from "zod";

/** What a language model answers: an `output` that is a text or a list of texts; other fields may come along. */
export const llmOutputSchema = z.looseObject({
  output: z.union([z.string(), z.array(z.string())]),
});
