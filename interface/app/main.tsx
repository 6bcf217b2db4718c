// First, before the router reads the location.
import "./startPath";
import "./crashReload";
import { RouterProvider } from "@tanstack/react-router";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { startProjectStorage, whenProjectsStored } from "../editor/projects/projectStorage";
import { installBeforeQuit } from "./beforeQuit";
import { afterFirstPaint } from "./firstPaint";
import { prefetchLaterPages } from "./pages";
import { router } from "./router";
import { pickUpStoredRuns } from "./runsAtStart";
import "./styles.css";

const PREFETCH_DELAY_MS = 300;

const rootElement = document.getElementById("root");
if (rootElement) {
  // Resolving the first route before rendering draws its page in the first
  // pass (and fetches its chunk first when it is a later page); the stored
  // projects are listed meanwhile, and the open one read, so no page is
  // drawn without them (nor without the runs they hold that an earlier page
  // left going). The other records follow, their runs picked up as they come.
  const projectsListed = startProjectStorage(pickUpStoredRuns);
  // Before the app quits, the pending save and every project write under way are stored.
  installBeforeQuit(whenProjectsStored);
  void Promise.all([router.load().catch(() => undefined), projectsListed]).then(() => {
    createRoot(rootElement).render(
      <StrictMode>
        <RouterProvider router={router} />
      </StrictMode>,
    );
    // Two frames on, the first page has painted; a moment later (so that
    // its first frames are not held up) the rest is fetched and evaluated
    // in the background, and opening the canvas does not wait for it.
    afterFirstPaint(() => setTimeout(() => void prefetchLaterPages(), PREFETCH_DELAY_MS));
  });
}
