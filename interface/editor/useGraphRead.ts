import { useRef } from "react";
import type { WorkflowEdge, WorkflowNode } from "./types";
import { useWorkflowStore } from "./workflowStore";

type GraphRead<T> = (nodes: WorkflowNode[], edges: WorkflowEdge[]) => T;

/**
 * A value read from the open workflow's nodes and edges, read again only
 * when one of them (or `read`) has changed. The store changes at every frame
 * of a pan or zoom (its view), and a subscriber's read runs at each change,
 * for each of hundreds of nodes. `read` should be memoised; like any store
 * selection, the component renders again when the value changes (Object.is).
 */
export function useGraphRead<T>(read: GraphRead<T>): T {
  const last = useRef<{
    nodes: WorkflowNode[];
    edges: WorkflowEdge[];
    read: GraphRead<T>;
    value: T;
  } | null>(null);
  return useWorkflowStore((state) => {
    const previous = last.current;
    if (
      previous &&
      previous.nodes === state.nodes &&
      previous.edges === state.edges &&
      previous.read === read
    )
      return previous.value;
    const value = read(state.nodes, state.edges);
    last.current = { nodes: state.nodes, edges: state.edges, read, value };
    return value;
  });
}
