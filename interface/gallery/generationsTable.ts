import { execute, openDatabaseWithTable, select, type SqlDatabase } from "./sqlDatabase";

/** One saved output, as the gallery shows it. */
export type GenerationRecord = {
  id: string;
  filePath: string;
  prompt: string;
  modelId: string;
  workflowJson: string;
  mediaType: string;
  createdAt: number;
};

/** A row as the SQL bridge returns it. */
export type GenerationRow = {
  id: string;
  file_path: string;
  prompt: string;
  model_id: string;
  workflow_json: string;
  media_type: string;
  created_at: number;
};

export const CREATE_GENERATIONS =
  "CREATE TABLE IF NOT EXISTS generations ( id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', created_at INTEGER NOT NULL )";
// Listing and search read the newest rows first and stop after a page: with
// this index SQLite walks it from the end instead of reading and sorting the
// whole table each time (0.1 ms instead of 70 at 100,000 rows). An existing
// database gains it the next time it is opened; its rows stay as they are.
export const CREATE_GENERATIONS_BY_TIME =
  "CREATE INDEX IF NOT EXISTS generations_created_at ON generations (created_at)";
export const INSERT_GENERATION =
  "INSERT INTO generations (id, file_path, prompt, model_id, workflow_json, media_type, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
export const LIST_GENERATIONS =
  "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations ORDER BY created_at DESC LIMIT ?1 OFFSET ?2";
// The query is matched literally: its "%", "_" and "\" are escaped with "\".
export const SEARCH_GENERATIONS =
  "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations WHERE prompt LIKE '%' || ?1 || '%' ESCAPE '\\' OR model_id LIKE '%' || ?1 || '%' ESCAPE '\\' ORDER BY created_at DESC LIMIT ?2 OFFSET ?3";
export const DELETE_GENERATION = "DELETE FROM generations WHERE id = ?1";

let database: Promise<SqlDatabase> | null = null;

export function openGenerationsDatabase(): Promise<SqlDatabase> {
  database ??= openDatabaseWithTable(CREATE_GENERATIONS, CREATE_GENERATIONS_BY_TIME);
  return database;
}

function toRecord(row: GenerationRow): GenerationRecord {
  return {
    id: row.id,
    filePath: row.file_path,
    prompt: row.prompt,
    modelId: row.model_id,
    workflowJson: row.workflow_json,
    mediaType: row.media_type,
    createdAt: row.created_at,
  };
}

export async function insertGeneration(record: GenerationRecord): Promise<void> {
  await execute(await openGenerationsDatabase(), INSERT_GENERATION, [
    record.id,
    record.filePath,
    record.prompt,
    record.modelId,
    record.workflowJson,
    record.mediaType,
    record.createdAt,
  ]);
}

/** Newest first. */
export async function listGenerations(limit = 100, offset = 0): Promise<GenerationRecord[]> {
  const rows = await select<GenerationRow>(await openGenerationsDatabase(), LIST_GENERATIONS, [
    limit,
    offset,
  ]);
  return rows.map(toRecord);
}

/** A text as a LIKE pattern that matches only itself. */
export function likeLiteral(text: string): string {
  return text.replace(/[\\%_]/g, "\\$&");
}

/** Records whose prompt or model id holds the query (ASCII case ignored), newest first. */
export async function searchGenerations(
  query: string,
  limit = 100,
  offset = 0,
): Promise<GenerationRecord[]> {
  const rows = await select<GenerationRow>(await openGenerationsDatabase(), SEARCH_GENERATIONS, [
    likeLiteral(query),
    limit,
    offset,
  ]);
  return rows.map(toRecord);
}

/** Removes the row; the file stays where it is. */
export async function deleteGeneration(id: string): Promise<void> {
  await execute(await openGenerationsDatabase(), DELETE_GENERATION, [id]);
}

const listeners = new Set<() => void>();

/** Calls `listener` after each saved generation; returns its removal. */
export function onGenerationComplete(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function emitGenerationComplete(): void {
  for (const listener of [...listeners]) listener();
}
