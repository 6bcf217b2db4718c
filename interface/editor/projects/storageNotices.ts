import type { StorageNotices } from "./openProjectStorage";

export type Notice = { title: string; description: string };

// Toasts come from the toaster's own chunk, which the first page does not wait for.
function showToast({ title, description }: Notice): void {
  void import("sonner").then(({ toast }) => toast.error(title, { description, duration: 10000 }));
}

function looksFull(error: string): boolean {
  return /no space left on device|disk quota exceeded/i.test(error);
}

/**
 * What the user is told about the stored workflows: a save that failed, once
 * for each project until one of its saves succeeds again, and at start what
 * could not be read and where it is kept now, and which workflows a newer
 * version made.
 */
export function storageNotices(show: (notice: Notice) => void = showToast): StorageNotices {
  const failing = new Set<string>();
  return {
    failed(key, error) {
      if (failing.has(key)) return;
      failing.add(key);
      const kept = "The changes stay in the app while it is open";
      show({
        title: "Not Saved",
        description: looksFull(error)
          ? `The disk is full (${error}). ${kept}: free some space, and the next change saves them.`
          : `${error}. ${kept}, and the next change tries again.`,
      });
    },
    succeeded(key) {
      failing.delete(key);
    },
    keptAside(places) {
      show({
        title: "Workflows Could Not Be Read",
        description: `What could not be read is kept unchanged: ${places.join("; ")}.`,
      });
    },
    newerVersion(places) {
      show({
        title: "Workflows From a Newer Version",
        description: `A newer version of the app made these, so this one does not list them; they are kept unchanged: ${places.join("; ")}.`,
      });
    },
    notRead(error) {
      show({
        title: "Workflows Could Not Be Read",
        description: `${error}. Nothing is saved until the app can read them again.`,
      });
    },
  };
}
