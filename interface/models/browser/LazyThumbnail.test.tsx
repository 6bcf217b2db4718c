import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LazyThumbnail } from "./LazyThumbnail";

type Watcher = {
  callback: IntersectionObserverCallback;
  options?: IntersectionObserverInit;
  observed: Element[];
  disconnected: boolean;
};
let watchers: Watcher[];

beforeEach(() => {
  watchers = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      watcher: Watcher;
      constructor(callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
        this.watcher = { callback, options, observed: [], disconnected: false };
        watchers.push(this.watcher);
      }
      observe(element: Element) {
        this.watcher.observed.push(element);
      }
      disconnect() {
        this.watcher.disconnected = true;
      }
    },
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
});

function comeNear(watcher: Watcher, isIntersecting = true) {
  act(() =>
    watcher.callback([{ isIntersecting } as IntersectionObserverEntry], {} as IntersectionObserver),
  );
}

describe("LazyThumbnail", () => {
  it("loads nothing until it comes within 200 px, then the 320-pixel rendition", () => {
    const { container } = render(<LazyThumbnail src="https://fal.media/a.jpg" />);
    expect(container.querySelector("img")).toBeNull();
    const [watcher] = watchers;
    expect(watcher?.options?.rootMargin).toBe("200px");
    expect(watcher?.observed).toEqual([container.firstChild]);

    comeNear(watcher!, false);
    expect(container.querySelector("img")).toBeNull();
    comeNear(watcher!);
    const image = container.querySelector("img")!;
    expect(image.getAttribute("src")).toBe("https://fal.media/a.jpg?width=320&quality=60");
    expect(image.getAttribute("decoding")).toBe("async");
    expect([image.width, image.height]).toEqual([320, 180]);
    expect(image.className).toContain("object-cover");
    // Watched only until the first time.
    expect(watcher!.disconnected).toBe(true);
    expect(watchers).toHaveLength(1);
  });
});
