import { createContext, useCallback, useContext, useState } from "react";

/**
 * The class a node's root carries so that its handles' labels and its
 * hover-only controls appear while the pointer is over the node.
 */
export const nodeHoverGroup = "group/node";

/**
 * Whether a node holds its hover-only content (header, controls panel,
 * hover buttons): from the first time the pointer enters the node or the
 * node is selected, and from then on, so that later showing and hiding keep
 * their transitions. Until then the node has none of it: that is nearly half
 * of a node's elements, which a workflow of hundreds of nodes would build,
 * lay out and hold without showing any of it. The root of the node calls
 * `onPointerEnter` and provides `held` to its parts.
 */
export function useHoverContent(selected: boolean): {
  held: boolean;
  onPointerEnter: () => void;
} {
  const [engaged, setEngaged] = useState(false);
  // A selection engages the node for good, as a hover does.
  if (selected && !engaged) setEngaged(true);
  const onPointerEnter = useCallback(() => setEngaged(true), []);
  return { held: engaged || selected, onPointerEnter };
}

/** Whether the node around holds its hover-only content; outside a node it does. */
export const HoverContentContext = createContext(true);

export function useHoverContentHeld(): boolean {
  return useContext(HoverContentContext);
}
