import { edgesInto } from "../../editor/canvas/nodeIndex";
import type { WorkflowEdge } from "../../editor/types";
import { routerMediaPortKeys } from "./textRunRules";

/** The router media keys that have an edge into the node. */
export function connectedRouterKeys(nodeId: string, edges: readonly WorkflowEdge[]): string[] {
  const into = edgesInto(edges, nodeId);
  return routerMediaPortKeys.filter((key) =>
    into.some((edge) => edge.targetHandle === `port:${key}`),
  );
}

/**
 * The router takes one kind of medium at a time: while one or two of its
 * media ports are connected, the others take no connection. With none, or
 * with all three (an older workflow), nothing is disabled.
 */
export function disabledRouterKeys(connected: readonly string[]): Set<string> {
  if (connected.length === 0 || connected.length === routerMediaPortKeys.length) return new Set();
  return new Set(routerMediaPortKeys.filter((key) => !connected.includes(key)));
}
