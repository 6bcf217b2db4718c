import { invoke } from "../app/invoke";

/** The one database of the history and the voice library. */
export const HISTORY_DATABASE = "sqlite:vellarion.db";

export type SqlValue = string | number | null;

/** A loaded database, by the name its load returned. */
export type SqlDatabase = { name: string };

/**
 * Loads the database and creates one table in it, then what goes with the
 * table (its indexes), in order. The promise is kept by the caller: a failed
 * load or statement fails every later use the same way.
 */
export async function openDatabaseWithTable(
  createStatement: string,
  ...alongside: string[]
): Promise<SqlDatabase> {
  const name = await invoke<string>("plugin:sql|load", { db: HISTORY_DATABASE });
  for (const statement of [createStatement, ...alongside]) await execute({ name }, statement);
  return { name };
}

/** A statement without rows; its counts are not used. */
export async function execute(db: SqlDatabase, query: string, values: SqlValue[] = []) {
  await invoke("plugin:sql|execute", { db: db.name, query, values });
}

export function select<Row>(db: SqlDatabase, query: string, values: SqlValue[] = []) {
  return invoke<Row[]>("plugin:sql|select", { db: db.name, query, values });
}
