import type { PointerEvent } from "react";

/** Presses on a node's controls neither drag nor select on the canvas. */
export const stopPointerDown = (event: PointerEvent) => event.stopPropagation();
