import { nodeOutputSignature, nodeOutputValue } from "../../editor/graph";
import { readKind } from "../../editor/graph/nodeData";
import { edgesInto, findNode } from "../../editor/canvas/nodeIndex";
import type { WorkflowEdge, WorkflowNode } from "../../editor/types";
import { toWebviewSrc } from "../../media/mediaUrls";
import type { ModelPort } from "../../models/modelConfig";
import { setOwnValue } from "../../models/setOwnValue";
import { resolvePortKey } from "./resolvePortKey";

/** One value wired into a port. */
export type UpstreamValue = {
  /** The source's output: a URL, a local path or, from a text node, the text itself. */
  url: string;
  signature: string | null;
  /** The kind of the node it comes from: only media nodes' paths are read as files. */
  sourceKind: string | null;
};

export type PreviewMediaType = "image" | "video" | "audio" | "unknown";

/** A wired medium, as a thumbnail shows it. */
export type UpstreamPreview = {
  portKey: string;
  url: string;
  previewSrc: string;
  edgeId: string;
  sourceTitle: string;
  mediaType: PreviewMediaType;
};

export type UpstreamInputs = {
  /** Values by port key, in the order of the edge list. */
  byPort: Record<string, UpstreamValue[]>;
  /** Every wired value that is not a text node's, for the thumbnails. */
  previews: UpstreamPreview[];
};

function previewMediaType(data: Record<string, unknown>): PreviewMediaType {
  switch (data.kind) {
    case "ImageNode":
      return "image";
    case "VideoNode":
      return "video";
    case "MediaUploadNode":
      return data.outputType === "video" || data.outputType === "audio" ? data.outputType : "image";
    default:
      return "unknown";
  }
}

function handleKey(targetHandle: string | null | undefined): string {
  if (!targetHandle) return "";
  return targetHandle.startsWith("port:") ? targetHandle.slice("port:".length) : targetHandle;
}

/**
 * The current outputs of the nodes wired directly into a node, by the port
 * each edge lands on. Upstream nodes are read, never run.
 */
export function collectUpstreamInputs(
  nodeId: string,
  nodes: readonly WorkflowNode[],
  edges: readonly WorkflowEdge[],
  ports: readonly ModelPort[],
): UpstreamInputs {
  const byPort: Record<string, UpstreamValue[]> = {};
  const previews: UpstreamPreview[] = [];
  for (const edge of edgesInto(edges, nodeId)) {
    const source = findNode(nodes, edge.source);
    if (!source) continue;
    const url = nodeOutputValue(source.data);
    if (url === null) continue;
    const portKey = resolvePortKey(handleKey(edge.targetHandle), ports);
    const sourceKind = readKind(source.data);
    const value: UpstreamValue = { url, signature: nodeOutputSignature(source.data), sourceKind };
    if (Object.hasOwn(byPort, portKey)) byPort[portKey]!.push(value);
    else setOwnValue(byPort, portKey, [value]);
    if (sourceKind === "TextNode") continue;
    const title = source.data.title;
    previews.push({
      portKey,
      url,
      previewSrc: toWebviewSrc(url),
      edgeId: edge.id,
      sourceTitle: typeof title === "string" && title !== "" ? title : "Reference",
      mediaType: previewMediaType(source.data),
    });
  }
  return { byPort, previews };
}

/** The first text wired into the port "prompt": it stands in for the typed prompt. */
export function linkedPrompt(upstream: UpstreamInputs): string | null {
  return Object.hasOwn(upstream.byPort, "prompt")
    ? (upstream.byPort.prompt![0]?.url ?? null)
    : null;
}
