import type { PortType } from "../types";
import { classifyInputKey } from "./classifyInputKey";
import { hasModelKey, nodeModelConfig } from "./nodeModelConfig";

const PORT_PREFIX = "port:";

/** The key of a "port:<key>" handle id, or null for any other handle. */
export function portKeyOfHandle(handleId: string | null | undefined): string | null {
  if (typeof handleId !== "string" || !handleId.startsWith(PORT_PREFIX)) return null;
  const key = handleId.slice(PORT_PREFIX.length);
  return key === "" ? null : key;
}

/** The port type of a node's input handle: its model's port, else a guess from the key. */
export function portTypeForHandle(
  data: unknown,
  handleId: string | null | undefined,
): PortType | null {
  const key = portKeyOfHandle(handleId);
  if (key === null) return null;
  if (hasModelKey(data)) {
    const port = nodeModelConfig(data)?.ports.find((p) => p.key === key);
    if (port) return port.type;
  }
  return classifyInputKey(key);
}
