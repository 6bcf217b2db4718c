import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { render } from "@testing-library/react";
import { UpdateContext, type UpdateContextValue } from "../../app/updates/UpdateContext";
import { CanvasPage } from "./CanvasPage";

/**
 * For component tests: the canvas page on "/canvas" of a memory router, with
 * stand-ins for the pages it leads to and an update context of the caller's
 * choosing (no update by default). Answers the router.
 */
export function renderCanvasPage(update: Partial<UpdateContextValue> = {}) {
  const rootRoute = createRootRoute({ component: () => <Outlet /> });
  const routeTree = rootRoute.addChildren([
    createRoute({ getParentRoute: () => rootRoute, path: "/", component: () => <p>Home page</p> }),
    createRoute({ getParentRoute: () => rootRoute, path: "/canvas", component: CanvasPage }),
    createRoute({
      getParentRoute: () => rootRoute,
      path: "/settings",
      component: () => <p>Settings page</p>,
    }),
  ]);
  const router = createRouter({
    routeTree,
    history: createMemoryHistory({ initialEntries: ["/canvas"] }),
  });
  const value: UpdateContextValue = {
    status: "idle",
    update: null,
    progress: null,
    isUpdateAvailable: false,
    openUpdateModal: () => {},
    ...update,
  };
  render(
    <UpdateContext.Provider value={value}>
      <RouterProvider router={router} />
    </UpdateContext.Provider>,
  );
  return router;
}
