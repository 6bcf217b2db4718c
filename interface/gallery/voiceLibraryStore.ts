import { create } from "zustand";
import {
  deleteVoiceProfile,
  insertVoiceProfile,
  listVoiceProfiles,
  renameVoiceProfile,
  type VoiceProfile,
} from "./voiceProfilesTable";

export type VoiceLibraryState = {
  /** Newest first. */
  voices: VoiceProfile[];
  isLoading: boolean;
  error: string | null;
  /** A load has finished, well or not. */
  hasLoaded: boolean;
  refresh: () => Promise<void>;
  createVoice: (
    name: string,
    voiceId: string,
    previewUrl?: string | null,
  ) => Promise<VoiceProfile | null>;
  deleteVoice: (id: string) => Promise<void>;
  renameVoice: (id: string, name: string) => Promise<void>;
  findByVoiceId: (voiceId: string) => VoiceProfile | null;
};

/** The failed step's message; the SQL bridge rejects with bare texts, which get the action's own. */
function failureText(error: unknown, fallback: string): string {
  return error instanceof Error ? error.message : fallback;
}

// Saves under way, by voice id: asking again for a voice that is being saved
// gets the same save, so one voice never becomes two rows.
const savesUnderWay = new Map<string, Promise<VoiceProfile | null>>();

export const useVoiceLibraryStore = create<VoiceLibraryState>()((set, get) => ({
  voices: [],
  isLoading: false,
  error: null,
  hasLoaded: false,

  refresh: async () => {
    set({ isLoading: true, error: null });
    try {
      const voices = await listVoiceProfiles();
      set({ voices, isLoading: false, hasLoaded: true });
    } catch (error) {
      set({
        error: failureText(error, "Failed to load voices"),
        isLoading: false,
        hasLoaded: true,
      });
    }
  },

  createVoice: (name, voiceId, previewUrl) => {
    const underWay = savesUnderWay.get(voiceId);
    if (underWay) return underWay;
    const save = (async () => {
      set({ isLoading: true, error: null });
      try {
        const profile = await insertVoiceProfile(name, voiceId, previewUrl);
        set((state) => ({
          voices: [profile, ...state.voices.filter((v) => v.id !== profile.id)],
          isLoading: false,
          hasLoaded: true,
        }));
        return profile;
      } catch (error) {
        set({ error: failureText(error, "Failed to save voice"), isLoading: false });
        return null;
      } finally {
        savesUnderWay.delete(voiceId);
      }
    })();
    savesUnderWay.set(voiceId, save);
    return save;
  },

  deleteVoice: async (id) => {
    set({ isLoading: true, error: null });
    try {
      await deleteVoiceProfile(id);
      set((state) => ({
        voices: state.voices.filter((v) => v.id !== id),
        isLoading: false,
        hasLoaded: true,
      }));
    } catch (error) {
      set({ error: failureText(error, "Failed to delete voice"), isLoading: false });
    }
  },

  renameVoice: async (id, name) => {
    const trimmed = name.trim();
    if (trimmed === "") return;
    set({ isLoading: true, error: null });
    try {
      await renameVoiceProfile(id, trimmed);
      set((state) => ({
        voices: state.voices.map((v) => (v.id === id ? { ...v, name: trimmed } : v)),
        isLoading: false,
      }));
    } catch (error) {
      set({ error: failureText(error, "Failed to rename voice"), isLoading: false });
    }
  },

  findByVoiceId: (voiceId) => get().voices.find((v) => v.voiceId === voiceId) ?? null,
}));
