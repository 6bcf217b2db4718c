import type { PortType, WorkflowEdge } from "../types";

/** The port type an edge records; null when it could not be told. */
export type EdgePortType = PortType | null;

export type NewEdge = {
  id: string;
  source: string;
  target: string;
  sourceHandle?: string | null;
  targetHandle?: string | null;
  portType: EdgePortType;
};

/** Every edge the canvas makes is of type "output" and carries its port type. */
export function outputEdge({ portType, ...rest }: NewEdge): WorkflowEdge {
  return { ...rest, type: "output", data: { portType } } as WorkflowEdge;
}
