import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// What jsdom lacks and the interface's libraries call: the graph canvas and
// the menus' positioning observe sizes, the graph canvas reads its zoom from
// the computed transform, and the router resets the scroll position after
// each navigation. Stand-ins that do nothing (the zoom read back from
// "scale(…)") are enough for the tests.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;
globalThis.DOMMatrixReadOnly ??= class {
  m22: number;
  constructor(transform?: string) {
    const scale = /scale\(([\d.]+)\)/.exec(transform ?? "");
    this.m22 = scale ? Number(scale[1]) : 1;
  }
} as unknown as typeof DOMMatrixReadOnly;
window.scrollTo = () => {};

// Under load a render awaited with findBy or waitFor can take longer than
// the library's 1 s default.
configure({ asyncUtilTimeout: 5_000 });

// Each test renders into a fresh document body.
afterEach(() => {
  cleanup();
});
