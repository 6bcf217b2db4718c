import type { ModelConfig, ModelParameter, ModelPort } from "../modelConfig";

// Entries without parameters take theirs from the model's imported description.

type AudioEntry = {
  id: string;
  label: string;
  modelId: string;
  promptKey: "prompt" | "text";
  ports: ModelPort[];
  parameters?: ModelParameter[];
  description: string;
};

function audioEntry(entry: AudioEntry): ModelConfig {
  return {
    id: entry.id,
    label: entry.label,
    description: entry.description,
    model: { provider: "fal", id: entry.modelId },
    outputType: "audio",
    promptKey: entry.promptKey,
    ports: entry.ports,
    parameters: entry.parameters ?? [],
  };
}

function textPort(key: string, label: string): ModelPort {
  return { key, label, type: "text" };
}

function voiceParameter(): ModelParameter {
  return { key: "voice", label: "Voice", type: "text", defaultValue: "Rachel" };
}

function unitParameter(
  key: string,
  label: string,
  step: number,
  defaultValue: number,
): ModelParameter {
  return { key, label, type: "number", min: 0, max: 1, step, defaultValue };
}

export const audioCatalogue: readonly ModelConfig[] = [
  audioEntry({
    id: "minimax-speech-2.8-hd",
    label: "MiniMax Speech 2.8 HD",
    modelId: "fal-ai/minimax/speech-2.8-hd",
    promptKey: "prompt",
    ports: [textPort("prompt", "Text")],
    description: "MiniMax Speech 2.8 HD, high-quality text-to-speech",
  }),
  audioEntry({
    id: "minimax-speech-2.8-turbo",
    label: "MiniMax Speech 2.8 Turbo",
    modelId: "fal-ai/minimax/speech-2.8-turbo",
    promptKey: "prompt",
    ports: [textPort("prompt", "Text")],
    description: "MiniMax Speech 2.8 Turbo, fast text-to-speech",
  }),
  audioEntry({
    id: "minimax-music-v2",
    label: "MiniMax Music v2",
    modelId: "fal-ai/minimax-music/v2",
    promptKey: "prompt",
    ports: [
      textPort("prompt", "Style Description"),
      { key: "lyrics_prompt", label: "Lyrics", type: "text", required: false },
    ],
    description: "MiniMax Music 2.0, text-to-music with lyrics support",
  }),
  audioEntry({
    id: "minimax-voice-design",
    label: "MiniMax Voice Design",
    modelId: "fal-ai/minimax/voice-design",
    promptKey: "prompt",
    ports: [textPort("prompt", "Text")],
    description: "MiniMax Voice Design, design a voice from a text description",
  }),
  audioEntry({
    id: "minimax-voice-clone",
    label: "MiniMax Voice Clone",
    modelId: "fal-ai/minimax/voice-clone",
    promptKey: "prompt",
    ports: [
      textPort("prompt", "Text"),
      { key: "audio_url", label: "Voice Sample", type: "audio", required: false },
    ],
    description: "MiniMax Voice Clone, clone a voice from audio and generate speech",
  }),
  audioEntry({
    id: "elevenlabs-voice-changer",
    label: "ElevenLabs Voice Changer",
    modelId: "fal-ai/elevenlabs/voice-changer",
    promptKey: "prompt",
    ports: [{ key: "audio_url", label: "Audio", type: "audio" }],
    parameters: [voiceParameter()],
    description: "ElevenLabs Voice Changer, change voices in audio",
  }),
  audioEntry({
    id: "elevenlabs-music",
    label: "ElevenLabs Music",
    modelId: "fal-ai/elevenlabs/music",
    promptKey: "prompt",
    ports: [textPort("prompt", "Description")],
    parameters: [
      {
        key: "force_instrumental",
        label: "Instrumental Only",
        type: "boolean",
        defaultValue: false,
      },
    ],
    description: "ElevenLabs Music, text-to-music generation",
  }),
  audioEntry({
    id: "elevenlabs-dialogue-v3",
    label: "ElevenLabs Dialogue v3",
    modelId: "fal-ai/elevenlabs/text-to-dialogue/eleven-v3",
    promptKey: "prompt",
    ports: [textPort("prompt", "Dialogue Script")],
    // This model's stability takes only 0, 0.5 and 1.
    parameters: [unitParameter("stability", "Stability", 0.5, 0.5)],
    description: "ElevenLabs Dialogue v3, generate multi-voice dialogue audio",
  }),
  audioEntry({
    id: "elevenlabs-sfx-v2",
    label: "ElevenLabs Sound Effects v2",
    modelId: "fal-ai/elevenlabs/sound-effects/v2",
    promptKey: "text",
    ports: [textPort("text", "Description")],
    parameters: [
      {
        key: "duration_seconds",
        label: "Duration (s)",
        type: "number",
        min: 0.5,
        max: 22,
        step: 0.5,
      },
      unitParameter("prompt_influence", "Prompt Influence", 0.05, 0.3),
    ],
    description: "ElevenLabs SFX v2, generate sound effects from text",
  }),
  audioEntry({
    id: "elevenlabs-tts-v3",
    label: "ElevenLabs TTS v3",
    modelId: "fal-ai/elevenlabs/tts/eleven-v3",
    promptKey: "text",
    ports: [textPort("text", "Text")],
    parameters: [
      voiceParameter(),
      {
        key: "speed",
        label: "Speed",
        type: "number",
        min: 0.7,
        max: 1.2,
        step: 0.05,
        defaultValue: 1,
      },
      unitParameter("stability", "Stability", 0.05, 0.5),
      unitParameter("similarity_boost", "Similarity Boost", 0.05, 0.75),
    ],
    description: "ElevenLabs TTS v3, high-quality text-to-speech",
  }),
  audioEntry({
    id: "elevenlabs-audio-isolation",
    label: "ElevenLabs Audio Isolation",
    modelId: "fal-ai/elevenlabs/audio-isolation",
    promptKey: "prompt",
    ports: [{ key: "audio_url", label: "Audio", type: "audio" }],
    description: "ElevenLabs Audio Isolation, isolate voice from audio",
  }),
];
