import { execute, openDatabaseWithTable, select, type SqlDatabase } from "./sqlDatabase";

/** A cloned voice kept in the voice library. */
export type VoiceProfile = {
  id: string;
  name: string;
  voiceId: string;
  previewUrl: string | null;
  createdAt: number;
};

type VoiceRow = {
  id: string;
  name: string;
  voice_id: string;
  preview_url: string | null;
  created_at: number;
};

export const CREATE_VOICE_PROFILES =
  "CREATE TABLE IF NOT EXISTS voice_profiles ( id TEXT PRIMARY KEY, name TEXT NOT NULL, voice_id TEXT NOT NULL, preview_url TEXT, created_at INTEGER NOT NULL )";
export const LIST_VOICE_PROFILES =
  "SELECT id, name, voice_id, preview_url, created_at FROM voice_profiles ORDER BY created_at DESC";
export const INSERT_VOICE_PROFILE =
  "INSERT INTO voice_profiles (id, name, voice_id, preview_url, created_at) VALUES (?1, ?2, ?3, ?4, ?5)";
export const DELETE_VOICE_PROFILE = "DELETE FROM voice_profiles WHERE id = ?1";
export const RENAME_VOICE_PROFILE = "UPDATE voice_profiles SET name = ?1 WHERE id = ?2";

let database: Promise<SqlDatabase> | null = null;

export function openVoiceDatabase(): Promise<SqlDatabase> {
  database ??= openDatabaseWithTable(CREATE_VOICE_PROFILES);
  return database;
}

/** Newest first. */
export async function listVoiceProfiles(): Promise<VoiceProfile[]> {
  const rows = await select<VoiceRow>(await openVoiceDatabase(), LIST_VOICE_PROFILES);
  return rows.map((row) => ({
    id: row.id,
    name: row.name,
    voiceId: row.voice_id,
    previewUrl: row.preview_url ?? null,
    createdAt: row.created_at,
  }));
}

export async function insertVoiceProfile(
  name: string,
  voiceId: string,
  previewUrl?: string | null,
): Promise<VoiceProfile> {
  const profile: VoiceProfile = {
    id: crypto.randomUUID(),
    name: name.trim(),
    voiceId,
    previewUrl: previewUrl ?? null,
    createdAt: Date.now(),
  };
  await execute(await openVoiceDatabase(), INSERT_VOICE_PROFILE, [
    profile.id,
    profile.name,
    profile.voiceId,
    profile.previewUrl,
    profile.createdAt,
  ]);
  return profile;
}

export async function deleteVoiceProfile(id: string): Promise<void> {
  await execute(await openVoiceDatabase(), DELETE_VOICE_PROFILE, [id]);
}

export async function renameVoiceProfile(id: string, name: string): Promise<void> {
  await execute(await openVoiceDatabase(), RENAME_VOICE_PROFILE, [name.trim(), id]);
}
