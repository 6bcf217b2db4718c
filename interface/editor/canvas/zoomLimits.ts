// The graph canvas's zoom limits; the wheel map and the toolbar's zoom field
// keep to them as well.
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 2;
