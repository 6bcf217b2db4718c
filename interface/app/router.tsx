import { createRootRoute, createRoute, createRouter, Navigate } from "@tanstack/react-router";
import { CanvasPage, HomePage, ModelsPage, SettingsPage } from "./pages";
import { RootLayout } from "./RootLayout";

export const rootRoute = createRootRoute({
  component: RootLayout,
  // A path outside the table (typed by hand, or left over from an older
  // version) leads home rather than to an empty page.
  notFoundComponent: () => <Navigate to="/" replace />,
});

const IndexRoute = createRoute({ getParentRoute: () => rootRoute, path: "/", component: HomePage });
const CanvasRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/canvas",
  component: CanvasPage,
});
const ModelsRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/models",
  component: ModelsPage,
});
const SettingsRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/settings",
  component: SettingsPage,
});

export const routeTree = rootRoute.addChildren({
  IndexRoute,
  CanvasRoute,
  ModelsRoute,
  SettingsRoute,
});

export const router = createRouter({ routeTree });

declare module "@tanstack/react-router" {
  interface Register {
    router: typeof router;
  }
}
