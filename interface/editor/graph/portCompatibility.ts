import type { ModelPort } from "../../models/modelConfig";
import type { NodeOutputType, PortType } from "../types";

/** Whether an output of one type may feed an input port of another. */
// Types arrive from stored data and imported configurations, so any text is
// accepted; unknown types match nothing but "media".
export function isPortCompatible(
  output: NodeOutputType | string,
  port: PortType | "media" | string,
): boolean {
  if (output === "media" || port === "media") return true;
  if (output === "image") return port === "image" || port === "images";
  if (output === "video" || output === "text" || output === "audio") return port === output;
  return false;
}

/** The handle id ("port:<key>") of the first port that accepts the output. */
export function firstCompatiblePort(
  output: NodeOutputType | string,
  ports: readonly ModelPort[],
): string | null {
  const port = ports.find((p) => isPortCompatible(output, p.type));
  return port ? `port:${port.key}` : null;
}
