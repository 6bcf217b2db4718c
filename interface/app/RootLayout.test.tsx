import { createMemoryHistory, createRouter, RouterProvider } from "@tanstack/react-router";
import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { routeTree } from "./router";
import { useSettingsStore } from "./settingsStore";
import { fakeBridge } from "../testing/fakeBridge";
import { useUpdateContext } from "./updates/UpdateContext";

vi.mock("./invoke", async () => {
  const { fakeBridge } = await import("../testing/fakeBridge");
  // The settings store reads the API keys as soon as it is imported.
  fakeBridge.on("plugin:credentials|get", () => null);
  return { invoke: fakeBridge.invoke };
});

// Each page shows its name and what it reads from the update context.
vi.mock("./pages", async () => {
  const { useUpdateContext } = await import("./updates/UpdateContext");
  const page = (name: string) =>
    function Page() {
      const { isUpdateAvailable, openUpdateModal, status } = useUpdateContext();
      return (
        <main>
          <h1>{name}</h1>
          <p>{`${status} ${isUpdateAvailable ? "update held" : "no update"}`}</p>
          <button onClick={openUpdateModal}>open update</button>
        </main>
      );
    };
  return {
    HomePage: page("home page"),
    CanvasPage: page("canvas page"),
    SettingsPage: page("settings page"),
    ModelsPage: page("models page"),
  };
});

function answerShell({ update = null as object | null, version = "0.1.3" } = {}) {
  fakeBridge.on("plugin:updater|check", () => update);
  fakeBridge.on("plugin:app|version", () => version);
  fakeBridge.on("plugin:opener|open_url", () => null);
  fakeBridge.on("plugin:credentials|get", () => null);
}

async function renderAt(path: string) {
  const router = createRouter({
    routeTree,
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  const view = render(<RouterProvider router={router} />);
  await act(async () => {});
  return { router, ...view };
}

const leafRouteId = (router: { state: { matches: { routeId: string }[] } }) =>
  router.state.matches.at(-1)?.routeId;

beforeEach(() => {
  fakeBridge.reset();
  useSettingsStore.setState({ uiScale: 1, lastSeenVersion: "0.1.3" });
  delete window.__vellarionFirstRender;
});

describe("routes", () => {
  it.each([
    ["/", "home page"],
    ["/canvas", "canvas page"],
    ["/settings", "settings page"],
    ["/models", "models page"],
  ])("%s shows the %s inside the root layout", async (path, page) => {
    answerShell();
    const { router } = await renderAt(path);
    expect(await screen.findByRole("heading", { name: page })).toBeTruthy();
    expect(leafRouteId(router)).toBe(path);
    expect(screen.getByTestId("app-ready").contains(screen.getByRole("heading"))).toBe(true);
    expect(typeof window.__vellarionFirstRender).toBe("number");
  });

  it("leads a path outside the table home", async () => {
    answerShell();
    const { router } = await renderAt("/no-such-page");
    expect(await screen.findByRole("heading", { name: "home page" })).toBeTruthy();
    expect(router.state.location.pathname).toBe("/");
  });

  it("keeps the update state across pages without a new check", async () => {
    answerShell({ update: { version: "0.2.0", body: "" } });
    const { router } = await renderAt("/canvas");
    expect(await screen.findByText("available update held")).toBeTruthy();
    await act(() => router.navigate({ to: "/settings" }));
    await act(() => router.navigate({ to: "/canvas" }));
    expect(await screen.findByText("available update held")).toBeTruthy();
    expect(fakeBridge.callsOf("plugin:updater|check")).toHaveLength(1);
  });
});

describe("toaster", () => {
  it("comes once the first page has painted, showing a toast made before it", async () => {
    answerShell();
    const frames: FrameRequestCallback[] = [];
    const paint = vi
      .spyOn(window, "requestAnimationFrame")
      .mockImplementation((callback) => frames.push(callback));
    const { toast } = await import("sonner");
    try {
      await renderAt("/");
      toast.success("Made early");
      // Without a frame painted, the toaster is not there, though its chunk could be.
      await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
      expect(document.querySelector("[data-sonner-toaster]")).toBeNull();
      for (let frame = 0; frame < 2; frame++) act(() => frames.splice(0).forEach((run) => run(0)));
      expect(await screen.findByText("Made early")).toBeTruthy();
    } finally {
      paint.mockRestore();
      toast.dismiss();
    }
  });
});

describe("update dialog", () => {
  it.each([
    [
      { version: "0.2.0", body: "Faster" },
      "Update available · v0.2.0",
      "https://vellarion.app/changelog/v0.2.0",
    ],
    [{ body: "Faster" }, "Update available", "https://vellarion.app/changelog"],
  ])("opens from a page and links the changelog (%o)", async (update, title, url) => {
    answerShell({ update });
    await renderAt("/canvas");
    expect(screen.queryByRole("dialog")).toBeNull();
    await userEvent.click(await screen.findByRole("button", { name: "open update" }));
    expect(screen.getByRole("dialog", { name: title })).toBeTruthy();

    await userEvent.click(screen.getByRole("button", { name: "View changelog" }));
    expect(fakeBridge.callsOf("plugin:opener|open_url").map((c) => c.args)).toEqual([{ url }]);

    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("installs from the dialog and keeps it open while downloading", async () => {
    answerShell({ update: { version: "0.2.0" } });
    fakeBridge.on("plugin:updater|download_and_install", () => new Promise(() => {}));
    await renderAt("/canvas");
    await userEvent.click(await screen.findByRole("button", { name: "open update" }));
    await userEvent.click(screen.getByRole("button", { name: "Update now" }));
    expect((screen.getByRole("button", { name: "Updating…" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    expect(screen.getByText("downloading update held")).toBeTruthy();
  });
});

describe("post-update notice", () => {
  it("toasts the new version once and records it", async () => {
    useSettingsStore.setState({ lastSeenVersion: "0.1.3" });
    answerShell({ version: "0.2.0" });
    await renderAt("/");
    expect(await screen.findByText("Updated to v0.2.0")).toBeTruthy();
    expect(screen.getByText("See what's new in this release.")).toBeTruthy();
    expect(useSettingsStore.getState().lastSeenVersion).toBe("0.2.0");
    expect(fakeBridge.callsOf("plugin:app|version")).toHaveLength(2);
    expect(screen.getAllByText("Updated to v0.2.0")).toHaveLength(1);
  });
});

describe("interface scale", () => {
  it.each([
    [1, ""],
    [1.5, "150%"],
    [0.75, "75%"],
    [1.1, "110%"],
    // Damaged settings: never blank or shrink the interface away.
    [0, ""],
    [-2, ""],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
    ["1.5", ""],
    [null, ""],
    [0.01, "75%"],
    [40, "150%"],
  ])("stored %s draws the root font at %j", async (stored, fontSize) => {
    answerShell();
    useSettingsStore.setState({ uiScale: stored as number });
    const { unmount } = await renderAt("/canvas");
    expect(document.documentElement.style.fontSize).toBe(fontSize);
    unmount();
    expect(document.documentElement.style.fontSize).toBe("");
  });

  it("follows a change at once", async () => {
    answerShell();
    await renderAt("/settings");
    act(() => useSettingsStore.getState().setUiScale(1.25));
    expect(document.documentElement.style.fontSize).toBe("125%");
    act(() => useSettingsStore.getState().setUiScale(1));
    expect(document.documentElement.style.fontSize).toBe("");
  });
});

it("useUpdateContext outside the root layout throws", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  expect(() => renderHook(() => useUpdateContext())).toThrow(
    "useUpdateContext must be used within the root route",
  );
});
