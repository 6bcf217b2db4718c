import { invoke } from "./invoke";

/** The credential-store entries the interface uses, one per API key. */
export type CredentialName = "falApiKey" | "replicateApiKey";

export const credentialNames: readonly CredentialName[] = ["falApiKey", "replicateApiKey"];

/** The entry's text, or null when there is none. Rejects with the store's error text. */
export async function readCredential(name: CredentialName): Promise<string | null> {
  const value = await invoke<unknown>("plugin:credentials|get", { name });
  return typeof value === "string" ? value : null;
}

/** Creates or replaces the entry. */
export async function writeCredential(name: CredentialName, value: string): Promise<void> {
  await invoke("plugin:credentials|set", { name, value });
}

/** Removes the entry; a missing entry is no error. */
export async function deleteCredential(name: CredentialName): Promise<void> {
  await invoke("plugin:credentials|delete", { name });
}
