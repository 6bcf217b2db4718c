import { render, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { toast } from "sonner";
import { afterEach, describe, expect, it, vi } from "vitest";
import { takeCrashMark } from "./crashReload";

afterEach(() => vi.restoreAllMocks());

describe("the mark of a page reloaded after a crash", () => {
  it.each([
    ["/canvas?reloaded-after=crash", "crash", "/canvas"],
    ["/?reloaded-after=memory#top", "memory", "/#top"],
    ["/settings?a=1&reloaded-after=crash", "crash", "/settings?a=1"],
    ["/canvas?reloaded-after=other", "crash", "/canvas"],
    ["/canvas?a=1", null, "/canvas?a=1"],
  ])("%s tells %s and leaves %s", (address, crash, left) => {
    window.history.replaceState({ key: "k" }, "", address);
    const entries = window.history.length;
    expect(takeCrashMark(window.location, window.history)).toBe(crash);
    expect(window.location.pathname + window.location.search + window.location.hash).toBe(left);
    expect(window.history.state).toEqual({ key: "k" });
    expect(window.history.length).toBe(entries);
  });
});

describe("the crash notice", () => {
  it("is told once, in a toast, on the page the shell reloaded", async () => {
    const warning = vi.spyOn(toast, "warning").mockImplementation(() => 1);
    window.history.replaceState(null, "", "/canvas?reloaded-after=memory");
    vi.resetModules();
    const { useCrashNotice } = await import("./crashReload");
    expect(window.location.search).toBe("");
    function Layout() {
      useCrashNotice();
      return null;
    }
    const first = render(
      <StrictMode>
        <Layout />
      </StrictMode>,
    );
    await waitFor(() => expect(warning).toHaveBeenCalledTimes(1));
    expect(warning).toHaveBeenCalledWith("The page ran out of memory and was reloaded", {
      description: "Your saved workflows and history are kept.",
      duration: 8000,
    });
    first.unmount();
    render(<Layout />);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(warning).toHaveBeenCalledTimes(1);
  });
});
