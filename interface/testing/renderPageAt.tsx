import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";

const standIns = {
  "/": "home page",
  "/canvas": "canvas page",
  "/settings": "settings page",
} as const;

export type PagePath = keyof typeof standIns;

/**
 * For component tests: `Page` at `path` of a memory router, the app's other
 * pages stand-ins that show their name ("home page", "canvas page",
 * "settings page"), all inside `wrap`. Answers the router.
 */
export function renderPageAt(
  path: PagePath,
  Page: () => ReactNode,
  wrap: (page: ReactNode) => ReactNode = (page) => page,
) {
  const rootRoute = createRootRoute({ component: Outlet });
  const routeTree = rootRoute.addChildren(
    (Object.keys(standIns) as PagePath[]).map((routePath) =>
      createRoute({
        getParentRoute: () => rootRoute,
        path: routePath,
        component: routePath === path ? Page : () => <p>{standIns[routePath]}</p>,
      }),
    ),
  );
  const router = createRouter({
    routeTree,
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  render(wrap(<RouterProvider router={router} />));
  return router;
}
