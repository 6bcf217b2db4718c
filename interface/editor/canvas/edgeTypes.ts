import type { EdgeTypes } from "@xyflow/react";
import { OutputEdge } from "./OutputEdge";

/** The one edge type of the canvas, also its default. */
export const DEFAULT_EDGE_TYPE = "output";

export const edgeTypes: EdgeTypes = { [DEFAULT_EDGE_TYPE]: OutputEdge };
