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
// The graph canvas sizes its view from its pane's offset size, and the
// canvas draws only the nodes in and near it, from the size of the graph
// canvas's element: a window's worth, where jsdom lays out nothing.
for (const [name, size] of [
  ["offsetWidth", 1280],
  ["offsetHeight", 800],
] as const) {
  Object.defineProperty(HTMLElement.prototype, name, {
    configurable: true,
    get(this: HTMLElement) {
      const sized =
        this.classList.contains("react-flow__renderer") || this.classList.contains("react-flow");
      return sized ? size : 0;
    },
  });
}
// The home page draws the cards in its scroll area's view, which it sizes
// from the area's client size: a window's worth here too.
for (const [name, size] of [
  ["clientWidth", 1280],
  ["clientHeight", 800],
] as const) {
  Object.defineProperty(HTMLElement.prototype, name, {
    configurable: true,
    get(this: HTMLElement) {
      return this.dataset.testid === "home-scroll" ? size : 0;
    },
  });
}
// No 2D drawing in jsdom: the minimap paints nothing.
HTMLCanvasElement.prototype.getContext = (() =>
  null) as typeof HTMLCanvasElement.prototype.getContext;

// Under load a render awaited with findBy or waitFor can take longer than
// the library's 1 s default.
configure({ asyncUtilTimeout: 5_000 });

// Each test renders into a fresh document body.
afterEach(() => {
  cleanup();
});
