/**
 * The class a node's root carries so that its handles' labels and its
 * hover-only controls appear while the pointer is over the node.
 */
export const nodeHoverGroup = "group/node";
