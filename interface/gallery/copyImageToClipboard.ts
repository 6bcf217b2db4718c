import { toast } from "sonner";
import { invoke } from "../app/invoke";

export const NOT_SAVED_YET = "The image is not saved yet: it can be copied once it is saved.";

// A web address (an output that auto-save has not stored yet) is no file:
// the backend's command reads local files only.
const URL_PATTERN = /^[a-z][a-z0-9+.-]*:/i;

function messageOf(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/**
 * Puts the image file at `filePath` (an absolute path) on the system
 * clipboard and says so in a toast. Never throws: resolves to true on
 * success, false on any failure, whose text the error toast shows.
 */
export async function copyImageToClipboard(filePath: string): Promise<boolean> {
  try {
    if (URL_PATTERN.test(filePath)) throw NOT_SAVED_YET;
    await invoke("copy_image_to_clipboard", { filePath });
    toast.success("Copied to Clipboard", { duration: 2000 });
    return true;
  } catch (error) {
    toast.error("Copy Failed", { description: messageOf(error), duration: 3000 });
    return false;
  }
}
