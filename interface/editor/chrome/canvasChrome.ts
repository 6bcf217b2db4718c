/**
 * Marks a control floating over the canvas (the toolbars, the save badge's
 * cluster, the minimap, the parameters panel): a fit of the view keeps the
 * nodes clear of every one that is shown.
 */
export const canvasChrome = { "data-canvas-chrome": "" } as const;

export const CANVAS_CHROME_SELECTOR = "[data-canvas-chrome]";
