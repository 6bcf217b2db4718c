import { toast } from "sonner";
import { invoke } from "../app/invoke";

/**
 * Shows a saved file selected in the desktop's file manager (or opens its
 * folder when no file manager answers). A failure, such as a file that was
 * moved away, is told in an error toast with the shell's text. Never throws.
 */
export async function revealInFileManager(filePath: string): Promise<boolean> {
  try {
    await invoke("plugin:opener|reveal_item_in_dir", { path: filePath });
    return true;
  } catch (error) {
    console.warn("[gallery] Failed to reveal file:", error);
    toast.error("Reveal Failed", {
      description: typeof error === "string" ? error : String(error),
      duration: 3000,
    });
    return false;
  }
}
