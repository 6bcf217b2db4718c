import { describe, expect, test } from "vitest";
import type { FaceReach } from "../../nodes/faceReach";
import { drawnBox, FIT_MARGIN, freeAreas, viewportToFit, type Rect } from "./canvasFit";
import type { Box } from "./viewGeometry";
import { MAX_ZOOM, MIN_ZOOM } from "./zoomLimits";

const limits = { minZoom: MIN_ZOOM, maxZoom: MAX_ZOOM };
const view: Rect = { left: 0, top: 0, right: 1280, bottom: 800 };

// The canvas's floating controls in a window of 1280 x 800 at 100 %: the
// project header and the toolbar at the top, the save badge top right, the
// side toolbar on the left, the minimap in the bottom right corner, and the
// parameters panel under the badge while it shows.
const header: Rect = { left: 16, top: 16, right: 230, bottom: 52 };
const toolbar: Rect = { left: 510, top: 16, right: 770, bottom: 62 };
const badge: Rect = { left: 1180, top: 16, right: 1264, bottom: 44 };
const sideToolbar: Rect = { left: 20, top: 318, right: 74, bottom: 482 };
const minimap: Rect = { left: 1064, top: 634, right: 1264, bottom: 784 };
const parameters: Rect = { left: 976, top: 56, right: 1264, bottom: 420 };
const chrome = [header, toolbar, badge, sideToolbar, minimap];

const onScreen = (box: Box, { x, y, zoom }: { x: number; y: number; zoom: number }): Rect => ({
  left: x + box.x * zoom,
  top: y + box.y * zoom,
  right: x + (box.x + box.width) * zoom,
  bottom: y + (box.y + box.height) * zoom,
});

const overlaps = (a: Rect, b: Rect) =>
  a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe("fitting the view", () => {
  test("the free areas leave out every control, each as large as a control allows", () => {
    const areas = freeAreas(view, chrome);
    for (const area of areas) {
      for (const control of chrome) expect(overlaps(area, control)).toBe(false);
    }
    // Right of the side toolbar and under the top controls, beside the
    // minimap or above it.
    expect(areas).toContainEqual({ left: 74, top: 62, right: 1064, bottom: 800 });
    expect(areas).toContainEqual({ left: 74, top: 62, right: 1280, bottom: 634 });
    expect(freeAreas(view, [])).toEqual([view]);
  });

  test.each<[string, Box, Rect[]]>([
    ["a wide workflow", { x: -500, y: 40, width: 4000, height: 600 }, chrome],
    ["a tall workflow", { x: 200, y: -900, width: 700, height: 5000 }, chrome],
    ["a square workflow", { x: 0, y: 0, width: 2000, height: 2000 }, chrome],
    [
      "one beside the parameters panel",
      { x: 0, y: 0, width: 3000, height: 1200 },
      [...chrome, parameters],
    ],
    ["no controls at all", { x: 10, y: 10, width: 3000, height: 900 }, []],
  ])(
    "%s is shown whole, clear of the controls, with a fifth of it more in a free area",
    (_, box, controls) => {
      const viewport = viewportToFit(box, view, controls, limits);
      const shown = onScreen(box, viewport);
      expect(shown.left).toBeGreaterThanOrEqual(0);
      expect(shown.top).toBeGreaterThanOrEqual(0);
      expect(shown.right).toBeLessThanOrEqual(view.right);
      expect(shown.bottom).toBeLessThanOrEqual(view.bottom);
      for (const control of controls) expect(overlaps(shown, control)).toBe(false);
      // Within one free area with the margin, which it fills on one axis.
      const width = shown.right - shown.left;
      const height = shown.bottom - shown.top;
      const fits = freeAreas(view, controls).some((area) => {
        const left = shown.left - area.left;
        const right = area.right - shown.right;
        const top = shown.top - area.top;
        const bottom = area.bottom - shown.bottom;
        const across = width * (FIT_MARGIN / 2);
        const down = height * (FIT_MARGIN / 2);
        const near = (a: number, b: number) => Math.abs(a - b) < 1e-6;
        const within =
          Math.min(left, right) >= across - 1e-6 && Math.min(top, bottom) >= down - 1e-6;
        const tight =
          (near(left, across) && near(right, across)) || (near(top, down) && near(bottom, down));
        return within && tight;
      });
      expect(fits).toBe(true);
    },
  );

  test("the zoom keeps to the canvas's limits, the nodes centred in the largest free area", () => {
    const small = { x: 100, y: 100, width: 50, height: 40 };
    const near = viewportToFit(small, view, chrome, limits);
    expect(near.zoom).toBe(MAX_ZOOM);
    const shown = onScreen(small, near);
    // The area beside the minimap and under the top controls, the larger one.
    expect((shown.left + shown.right) / 2).toBeCloseTo((74 + 1064) / 2);
    expect((shown.top + shown.bottom) / 2).toBeCloseTo((62 + 800) / 2);

    const far = viewportToFit({ x: 0, y: 0, width: 100_000, height: 50_000 }, view, chrome, limits);
    expect(far.zoom).toBe(MIN_ZOOM);
  });

  test("a control over all the view leaves the whole view to fit into", () => {
    const box = { x: 0, y: 0, width: 1000, height: 1000 };
    const covered = viewportToFit(
      box,
      view,
      [{ left: -10, top: -10, right: 2000, bottom: 2000 }],
      limits,
    );
    expect(covered).toEqual(viewportToFit(box, view, [], limits));
  });

  test("a node's drawn box takes in its header, controls, labels and handles, measured where shown", () => {
    const reach: FaceReach = {
      header: 38,
      controls: 100,
      labels: { left: 80, bottom: 214 },
      handles: { left: 26, right: 26, bottom: 208 },
    };
    const box = { x: 0, y: 0, width: 280, height: 280 };
    expect(drawnBox(box, reach, 1)).toEqual({ x: -80, y: -38, width: 386, height: 418 });
    // At 150 % every part is half as large again.
    expect(drawnBox({ x: 0, y: 0, width: 420, height: 420 }, reach, 1.5)).toEqual({
      x: -120,
      y: -57,
      width: 579,
      height: 627,
    });
    // Drawn: the panel as tall as it is, the labels as wide; the header no shorter than known.
    expect(
      drawnBox(box, reach, 1, { header: 34, controls: 140, labels: { left: 60, bottom: 300 } }),
    ).toEqual({ x: -60, y: -38, width: 366, height: 458 });
    // Many ports on a short body: the labels reach below it.
    expect(drawnBox({ x: 0, y: 0, width: 280, height: 100 }, { ...reach, controls: 0 }, 1)).toEqual(
      {
        x: -80,
        y: -38,
        width: 386,
        height: 252,
      },
    );
    const bare: FaceReach = {
      header: 0,
      controls: 0,
      labels: null,
      handles: { left: 0, right: 26, bottom: 0 },
    };
    expect(drawnBox(box, bare, 1)).toEqual({ x: 0, y: 0, width: 306, height: 280 });
  });
});
