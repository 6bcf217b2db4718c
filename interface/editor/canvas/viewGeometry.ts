export type Box = { x: number; y: number; width: number; height: number };

/** The part of the canvas in the window, in canvas coordinates. */
export function viewBox(
  [tx, ty, zoom]: readonly [number, number, number],
  width: number,
  height: number,
): Box {
  return { x: -tx / zoom, y: -ty / zoom, width: width / zoom, height: height / zoom };
}
