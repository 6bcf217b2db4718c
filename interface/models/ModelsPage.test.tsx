import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { fireEvent, render, screen } from "@testing-library/react";
import { expect, it } from "vitest";
import { ModelsPage } from "./ModelsPage";

it("shows its head and placeholder, and leads back to the canvas", async () => {
  const rootRoute = createRootRoute({ component: Outlet });
  const router = createRouter({
    routeTree: rootRoute.addChildren([
      createRoute({ getParentRoute: () => rootRoute, path: "/models", component: ModelsPage }),
      createRoute({
        getParentRoute: () => rootRoute,
        path: "/canvas",
        component: () => <p>canvas page</p>,
      }),
    ]),
    history: createMemoryHistory({ initialEntries: ["/models"] }),
  });
  render(<RouterProvider router={router} />);
  expect((await screen.findByRole("heading", { name: "Models" })).tagName).toBe("H1");
  screen.getByText("Manage curated and custom models.");
  screen.getByText("Model library coming soon.");
  const back = screen.getByRole("link", { name: "Back to Canvas" });
  expect(back.getAttribute("href")).toBe("/canvas");
  fireEvent.click(back);
  expect(await screen.findByText("canvas page")).toBeTruthy();
});
