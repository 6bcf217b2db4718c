import { invoke } from "./invoke";

/** Opens an address with the desktop's default application (the browser for web links). */
export function openExternalUrl(url: string): Promise<void> {
  return invoke<void>("plugin:opener|open_url", { url });
}
