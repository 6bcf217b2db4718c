import { invoke } from "../invoke";

/** The version text of the running application. */
export async function runningVersion(): Promise<string> {
  const version = await invoke<unknown>("plugin:app|version", {});
  if (typeof version !== "string" || version === "") throw "The running version is unknown";
  return version;
}
