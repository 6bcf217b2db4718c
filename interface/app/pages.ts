// The page component of each route.
export { HomePage } from "../editor/HomePage";
export { CanvasPage } from "../editor/canvas/CanvasPage";
export { ModelsPage } from "../models/ModelsPage";
export { SettingsPage } from "./settings/SettingsPage";
