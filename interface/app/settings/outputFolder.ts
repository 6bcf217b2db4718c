import { invoke } from "../invoke";
import { DEFAULT_OUTPUT_DIRECTORY } from "../settingsStore";

/** The `output_dir` a save command gets for the stored folder: none for the default place. */
export function outputDirForSaving(outputDirectory: string): string | undefined {
  // The default is shown as "~/Documents/…", but the backend's own default is
  // the real Documents folder, which need not be ~/Documents.
  return outputDirectory === "" || outputDirectory === DEFAULT_OUTPUT_DIRECTORY
    ? undefined
    : outputDirectory;
}

export function outsideDocumentsMessage(path: string): string {
  return `Output folder must be inside the Documents folder: ${path}`;
}

/**
 * Whether a folder lies in Documents, links followed: the file plugin's
 * scope is exactly that folder, so reading the folder as a file fails with
 * "forbidden path" outside it and with another reason (it is a folder) inside.
 */
async function isInsideDocuments(path: string): Promise<boolean> {
  try {
    await invoke("plugin:fs|read_file", { path });
    return true;
  } catch (error) {
    return !String(error).startsWith("forbidden path:");
  }
}

export type FolderChoice =
  { kind: "chosen"; path: string } | { kind: "cancelled" } | { kind: "refused"; message: string };

/** Asks for an output folder; one outside Documents is refused, as the save commands would. */
export async function chooseOutputFolder(): Promise<FolderChoice> {
  const picked = await invoke<unknown>("plugin:dialog|open", {
    options: { directory: true, multiple: false, title: "Choose Output Directory" },
  });
  if (typeof picked !== "string" || picked === "") return { kind: "cancelled" };
  if (!(await isInsideDocuments(picked))) {
    return { kind: "refused", message: outsideDocumentsMessage(picked) };
  }
  return { kind: "chosen", path: picked };
}
