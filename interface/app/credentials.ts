import { invoke } from "./invoke";

/** The credential-store entries the interface uses, one per API key. */
export type CredentialName = "falApiKey" | "replicateApiKey";

export const credentialNames: readonly CredentialName[] = ["falApiKey", "replicateApiKey"];

/**
 * The error of a read that met a locked keyring the user did not unlock (the
 * keyring's prompt was refused or could not be shown): the key is stored but
 * cannot be had, which is not the same as no key.
 */
export const KEYRING_LOCKED = "The keyring is locked";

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
