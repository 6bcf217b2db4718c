import { lazyRouteComponent } from "@tanstack/react-router";

// The page component of each route. The home page is in the start-up script;
// every other page (the canvas with its graph library, the models and
// settings pages) is a chunk of its own, loaded on the first visit or by
// `prefetchLaterPages` once the home page has painted.
export { HomePage } from "../editor/home/HomePage";

const laterPages = {
  canvas: () => import("../editor/canvas/CanvasPage"),
  models: () => import("../models/ModelsPage"),
  settings: () => import("./settings/SettingsPage"),
  cardMenu: () => import("../editor/home/WorkflowCardMenu"),
};

export const CanvasPage = lazyRouteComponent(laterPages.canvas, "CanvasPage");
export const ModelsPage = lazyRouteComponent(laterPages.models, "ModelsPage");
export const SettingsPage = lazyRouteComponent(laterPages.settings, "SettingsPage");

/** Fetches and evaluates the later pages' chunks, so opening one is instant. */
export function prefetchLaterPages(): Promise<unknown> {
  // A chunk that fails here is fetched again on the visit, which reports it.
  return Promise.all(Object.values(laterPages).map((load) => load().catch(() => undefined)));
}
