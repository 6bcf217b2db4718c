/**
 * Every fit of the view to the nodes (the F key, the toolbar's Fit View, the
 * first view of a workflow) leaves the margin of a fit padding of 0.2 as the
 * graph library long read it: the nodes' extent and a fifth of it more fill
 * the view, so a twelfth of the view stays free on each side of the axis
 * that limits the zoom (more on the other). The library now reads a bare
 * number as pixels, and a percentage as a share of the view's width (left
 * and right) or height (top and bottom).
 */
export const FIT_VIEW_MARGIN_SHARE = (1 - 1 / 1.2) / 2;

// Nodes away from the view are handed to the graph canvas hidden; a fit takes them in.
export const fitViewOptions = {
  padding: `${FIT_VIEW_MARGIN_SHARE * 100}%`,
  includeHiddenNodes: true,
} as const;
