import { describe, expect, test } from "vitest";
import { extractVoiceId } from "./extractVoiceId";

const realResult = Object.values(
  import.meta.glob<unknown>(
    "../../../tests/fixtures/real-services/fal-queue/result__audio-wav.json",
    {
      eager: true,
      import: "default",
    },
  ),
)[0];

describe("extractVoiceId", () => {
  test.each<[string, unknown, string | null]>([
    [
      "a run result with voice_id beside the audio",
      { data: { audio: { url: "https://fal.media/a.mp3" }, voice_id: "v-123" }, requestId: "r-1" },
      "v-123",
    ],
    [
      "the MiniMax clone model's reply on Fal",
      {
        data: { custom_voice_id: "Voice2026abc", audio: { url: "https://fal.media/p.mp3" } },
        requestId: "r-2",
      },
      "Voice2026abc",
    ],
    ["an empty first key passes to speaker_id", { voice_id: "", speaker_id: "spk-7" }, "spk-7"],
    ["a key that is no text is passed over", { voiceId: 42, speaker: "s-1" }, "s-1"],
    ["the key order wins over field order", { speaker: "late", voiceid: "early" }, "early"],
    ["an older key wins over custom_voice_id", { custom_voice_id: "c", voice_id: "v" }, "v"],
    [
      "deep inside a list",
      { data: { outputs: [{ audio: "x" }, [{ meta: { speakerId: "deep-1" } }]] } },
      "deep-1",
    ],
    ["the first list element that has one", [{ a: 1 }, { voice_id: "a" }, { voice_id: "b" }], "a"],
    ["a text alone", "voice_id", null],
    ["nothing", undefined, null],
    ["null", null, null],
    ["a number", 7, null],
    ["only empty ids", { voice_id: "", nested: { speaker: "" } }, null],
    ["a real Fal audio result, which names no voice", realResult, null],
  ])("%s", (_name, value, expected) => {
    expect(extractVoiceId(value)).toBe(expected);
  });
});
