import { UpdateContext, type UpdateContextValue } from "../app/updates/UpdateContext";
import { CanvasPage } from "../editor/canvas/CanvasPage";
import { renderPageAt } from "./renderPageAt";

/**
 * For component tests: the canvas page on "/canvas" (renderPageAt) with an
 * update context of the caller's choosing (no update by default). Answers
 * the router.
 */
export function renderCanvasPage(update: Partial<UpdateContextValue> = {}) {
  const value: UpdateContextValue = {
    status: "idle",
    update: null,
    progress: null,
    isUpdateAvailable: false,
    openUpdateModal: () => {},
    ...update,
  };
  return renderPageAt("/canvas", CanvasPage, (page) => (
    <UpdateContext.Provider value={value}>{page}</UpdateContext.Provider>
  ));
}
