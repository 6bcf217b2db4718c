import { Outlet } from "@tanstack/react-router";
import { lazy, Suspense, useCallback, useMemo, useState, type CSSProperties } from "react";
import { openChangelog } from "./changelog";
import { useCrashNotice } from "./crashReload";
import { useFirstPaintDone } from "./firstPaint";
import { useFirstRenderMark } from "./firstRender";
import { useSettingsStore } from "./settingsStore";
import { useUiScale } from "./uiScale";
import { usePostUpdateNotice } from "./updates/postUpdateNotice";
import { UpdateContext, type UpdateContextValue } from "./updates/UpdateContext";
import { UpdateDialog } from "./updates/UpdateDialog";
import { useUpdater } from "./updates/useUpdater";

// Not needed for the first page: it is fetched once that page has painted,
// and shows any toast made before it mounted.
const Toaster = lazy(() => import("sonner").then((m) => ({ default: m.Toaster })));

// The toaster draws its own surface; point its colours at the theme's.
const toasterColours = {
  "--normal-bg": "var(--color-surface)",
  "--normal-border": "var(--color-border)",
  "--normal-text": "var(--color-text-body)",
} as CSSProperties;

/** The frame every route renders inside. */
export function RootLayout() {
  useFirstRenderMark();
  const firstPaintDone = useFirstPaintDone();
  const uiScale = useSettingsStore((state) => state.uiScale);
  const lastSeenVersion = useSettingsStore((state) => state.lastSeenVersion);
  const setLastSeenVersion = useSettingsStore((state) => state.setLastSeenVersion);

  const { status, update, progress, isUpdateAvailable, installUpdate } = useUpdater();
  const [isUpdateDialogOpen, setUpdateDialogOpen] = useState(false);

  useUiScale(uiScale);
  usePostUpdateNotice(lastSeenVersion, setLastSeenVersion);
  useCrashNotice();

  const openUpdateModal = useCallback(() => setUpdateDialogOpen(true), []);
  const updateContext = useMemo<UpdateContextValue>(
    () => ({ status, update, progress, isUpdateAvailable, openUpdateModal }),
    [status, update, progress, isUpdateAvailable, openUpdateModal],
  );

  const version = update?.version;
  const viewChangelog = useCallback(() => {
    void openChangelog(version).catch(() => {});
  }, [version]);

  return (
    <>
      <UpdateContext.Provider value={updateContext}>
        {/* Takes no box of its own: pages size themselves against #root. */}
        <div data-testid="app-ready" className="contents">
          <Outlet />
        </div>
      </UpdateContext.Provider>
      {isUpdateDialogOpen && (
        <UpdateDialog
          isOpen
          status={status}
          update={update}
          progress={progress}
          onInstall={() => void installUpdate()}
          onViewChangelog={viewChangelog}
          onOpenChange={(open) => {
            if (!open) setUpdateDialogOpen(false);
          }}
        />
      )}
      {firstPaintDone && (
        <Suspense>
          <Toaster
            position="bottom-right"
            theme="dark"
            style={toasterColours}
            toastOptions={{ className: "bg-surface border-border text-text-body" }}
          />
        </Suspense>
      )}
    </>
  );
}
