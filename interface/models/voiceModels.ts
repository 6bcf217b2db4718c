// Which models make a voice and which speak with a saved one. The curated
// MiniMax models on Fal are named otherwise than the models these features
// were first written for ("voice-cloning" on Replicate), so both forms count.

function lastSegment(id: string): string {
  return id.slice(id.lastIndexOf("/") + 1);
}

/** A model whose run creates a voice: "…voice-cloning…", or an endpoint named "voice-clone". */
export function isVoiceCloneModel(id: string): boolean {
  return id.includes("voice-cloning") || lastSegment(id) === "voice-clone";
}

/** A MiniMax speech model on Fal, which speaks with a voice id (a saved voice among them). */
export function takesVoiceId(id: string): boolean {
  return id.startsWith("fal-ai/minimax/") && lastSegment(id).startsWith("speech-");
}
