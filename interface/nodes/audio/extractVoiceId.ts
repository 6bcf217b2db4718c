// Searched in this order. The MiniMax clone model on Fal answers with
// "custom_voice_id", which comes last so that the older names keep winning.
const voiceIdKeys = [
  "voice_id",
  "voiceId",
  "voiceid",
  "speaker_id",
  "speakerId",
  "speaker",
  "custom_voice_id",
];

/**
 * The voice id in a voice-cloning model's result, depth first: in an object
 * the voice-id keys first (a non-empty text), then every field in order; in
 * a list every element in order. Texts on their own are never an id.
 */
export function extractVoiceId(value: unknown): string | null {
  if (Array.isArray(value)) {
    for (const element of value) {
      const found = extractVoiceId(element);
      if (found !== null) return found;
    }
    return null;
  }
  if (value === null || typeof value !== "object") return null;
  const record = value as Record<string, unknown>;
  for (const key of voiceIdKeys) {
    if (!Object.hasOwn(record, key)) continue;
    const candidate = record[key];
    if (typeof candidate === "string" && candidate !== "") return candidate;
  }
  for (const field of Object.values(record)) {
    const found = extractVoiceId(field);
    if (found !== null) return found;
  }
  return null;
}
