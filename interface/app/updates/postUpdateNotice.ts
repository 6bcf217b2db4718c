import { useEffect } from "react";
import { openChangelog } from "../changelog";
import { runningVersion } from "./runningVersion";

/**
 * Once per version change: tells the user which version now runs and records
 * it as seen. The very first start only records it. Failures pass silently;
 * the next start tries again.
 */
export function usePostUpdateNotice(
  lastSeenVersion: string | null,
  setLastSeenVersion: (version: string) => void,
): void {
  useEffect(() => {
    let active = true;
    runningVersion()
      .then((version) => {
        if (!active || version === lastSeenVersion) return;
        if (lastSeenVersion) {
          // The toast library is not in the start-up script; the toaster
          // shows a toast made before it mounted.
          void import("sonner").then(({ toast }) =>
            toast.success(`Updated to v${version}`, {
              description: "See what's new in this release.",
              action: {
                label: "View changelog",
                onClick: () => void openChangelog(version).catch(() => {}),
              },
              duration: 6000,
            }),
          );
        }
        setLastSeenVersion(version);
      })
      .catch(() => {});
    return () => {
      active = false;
    };
  }, [lastSeenVersion, setLastSeenVersion]);
}
