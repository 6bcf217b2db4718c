import { invalidAppIdMessage } from "./falTexts";

const NAMESPACES = ["workflows", "comfy"];

/**
 * An endpoint id as the queue takes it: "owner/alias[/path…]". The short
 * form "<digits>-<name>" stands for "<digits>/<name>"; anything else without
 * a "/" is refused before a request is made.
 */
export function normalizeEndpointId(id: string): string {
  if (id.includes("/")) return id;
  const match = /^([0-9]+)-([a-zA-Z0-9-]+)$/.exec(id);
  if (!match) throw new Error(invalidAppIdMessage(id));
  return `${match[1]}/${match[2]}`;
}

/**
 * The app part of an endpoint id, under which the queue keeps its requests:
 * owner and alias, with the namespace in front for "workflows" and "comfy".
 */
export function queueAppId(id: string): string {
  const parts = normalizeEndpointId(id).split("/");
  const keep = NAMESPACES.includes(parts[0] ?? "") ? 3 : 2;
  return parts.slice(0, keep).join("/");
}
