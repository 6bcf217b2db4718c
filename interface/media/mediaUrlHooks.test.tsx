import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useMediaServerUrl } from "./useMediaServerUrl";
import { useResolvedMediaUrl } from "./useResolvedMediaUrl";

// The port query, answered by hand: each call waits for `answer` or `fail`.
const portQueries = vi.hoisted(
  () => [] as { resolve: (port: number) => void; reject: (error: string) => void }[],
);
vi.mock("../app/commands", () => ({
  getMediaServerPort: () =>
    new Promise<number>((resolve, reject) => portQueries.push({ resolve, reject })),
}));

beforeEach(() => {
  portQueries.length = 0;
});

async function answer(index: number, port: number) {
  await act(async () => portQueries[index]!.resolve(port));
}

async function fail(index: number) {
  await act(async () => portQueries[index]!.reject("no port"));
}

describe("useResolvedMediaUrl", () => {
  it.each([
    ["https://fal.media/a.mp4"],
    ["http://example.test/a.mp3"],
    ["data:audio/mpeg;base64,AAAA"],
    ["blob:vellarion://localhost/1"],
    ["asset://localhost/%2Fa.mp3"],
  ])("gives %s unchanged, without asking for the port", (value) => {
    const { result } = renderHook(() => useResolvedMediaUrl(value));
    expect(result.current).toBe(value);
    expect(portQueries).toHaveLength(0);
  });

  it.each([[null], [""], [undefined]])("gives null for %s", (value) => {
    const { result } = renderHook(() => useResolvedMediaUrl(value));
    expect(result.current).toBeNull();
    expect(portQueries).toHaveLength(0);
  });

  it.each([
    ["file:///Users/ana/My%20Clip.mp4", "http://127.0.0.1:4711/%2FUsers%2Fana%2FMy%20Clip.mp4"],
    ["/Users/ana/My Clip.mp4", "http://127.0.0.1:4711/%2FUsers%2Fana%2FMy%20Clip.mp4"],
    ["file:///a/100%.mp3", "http://127.0.0.1:4711/%2Fa%2F100%25.mp3"],
    // Not one of the schemes: a path, even if it looks like a URL.
    ["HTTP://x/a.mp3", "http://127.0.0.1:4711/HTTP%3A%2F%2Fx%2Fa.mp3"],
  ])("serves %s from the media server", async (value, expected) => {
    const { result } = renderHook(() => useResolvedMediaUrl(value));
    expect(result.current).toBeNull();
    await answer(0, 4711);
    expect(result.current).toBe(expected);
  });

  it("keeps the previous result until the port arrives, and asks anew for each value", async () => {
    const { result, rerender } = renderHook(({ value }) => useResolvedMediaUrl(value), {
      initialProps: { value: "/a.mp3" },
    });
    await answer(0, 4711);
    rerender({ value: "/b.mp3" });
    expect(result.current).toBe("http://127.0.0.1:4711/%2Fa.mp3");
    expect(portQueries).toHaveLength(2);
    await answer(1, 4711);
    expect(result.current).toBe("http://127.0.0.1:4711/%2Fb.mp3");
  });

  it("drops an answer for a value that has changed since", async () => {
    const { result, rerender } = renderHook(({ value }) => useResolvedMediaUrl(value), {
      initialProps: { value: "/old.mp3" },
    });
    rerender({ value: "/new.mp3" });
    await answer(1, 4711);
    await answer(0, 4711);
    expect(result.current).toBe("http://127.0.0.1:4711/%2Fnew.mp3");
  });

  it("gives null when the port query fails", async () => {
    const { result, rerender } = renderHook(({ value }) => useResolvedMediaUrl(value), {
      initialProps: { value: "/a.mp3" },
    });
    await answer(0, 4711);
    rerender({ value: "/b.mp3" });
    await fail(1);
    expect(result.current).toBeNull();
  });
});

describe("useMediaServerUrl", () => {
  it("gives null until the port is known, then the path's server URL", async () => {
    const { result } = renderHook(() => useMediaServerUrl("/home/u/Documents/Vellarion/a b.mp4"));
    expect(result.current).toBeNull();
    await answer(0, 50123);
    expect(result.current).toBe(
      "http://127.0.0.1:50123/%2Fhome%2Fu%2FDocuments%2FVellarion%2Fa%20b.mp4",
    );
  });

  it("takes a file URL as a path like any other", async () => {
    const { result } = renderHook(() => useMediaServerUrl("file:///a.mp4"));
    await answer(0, 1);
    expect(result.current).toBe("http://127.0.0.1:1/file%3A%2F%2F%2Fa.mp4");
  });

  it("keeps the previous result when a query fails, and drops a late answer", async () => {
    const { result, rerender, unmount } = renderHook(({ path }) => useMediaServerUrl(path), {
      initialProps: { path: "/a.mp4" },
    });
    await answer(0, 7);
    rerender({ path: "/b.mp4" });
    await fail(1);
    expect(result.current).toBe("http://127.0.0.1:7/%2Fa.mp4");
    rerender({ path: "/c.mp4" });
    rerender({ path: "/d.mp4" });
    await answer(2, 7);
    expect(result.current).toBe("http://127.0.0.1:7/%2Fa.mp4");
    await answer(3, 7);
    expect(result.current).toBe("http://127.0.0.1:7/%2Fd.mp4");
    unmount();
  });
});
