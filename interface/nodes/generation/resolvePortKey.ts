import type { ModelPort } from "../../models/modelConfig";

/**
 * The port an edge lands on, from the key of its target handle: the port of
 * that key; else the first port whose key begins with it or with which it
 * begins ("image" finds "image_url"; the empty key finds the first port);
 * else the only port that takes media; else the key as it is.
 */
export function resolvePortKey(key: string, ports: readonly ModelPort[]): string {
  if (ports.some((port) => port.key === key)) return key;
  const prefixed = ports.find((port) => port.key.startsWith(key) || key.startsWith(port.key));
  if (prefixed) return prefixed.key;
  const media = ports.filter((port) => port.type !== "text");
  return media.length === 1 ? media[0]!.key : key;
}

/**
 * The port a wired media value goes to in the request: the port of that
 * key; else the first media port whose key begins with it or with which it
 * begins; else the only media port; else none (the value goes under its own
 * key).
 */
export function mediaInputPort(key: string, ports: readonly ModelPort[]): ModelPort | undefined {
  const exact = ports.find((port) => port.key === key);
  if (exact) return exact;
  const media = ports.filter((port) => port.type !== "text");
  const prefixed = media.find((port) => port.key.startsWith(key) || key.startsWith(port.key));
  if (prefixed) return prefixed;
  return media.length === 1 ? media[0] : undefined;
}
