// How a stored media value (a remote URL or a local absolute path) becomes
// something the web view can load: images through the shell's asset scheme,
// video and audio through the loopback media server, which answers ranges.

/** Values that the web view loads as they are; compared case-sensitively. */
export const passThroughSchemes = ["http://", "https://", "data:", "blob:", "asset://"] as const;

export function hasPassThroughScheme(value: string): boolean {
  return passThroughSchemes.some((scheme) => value.startsWith(scheme));
}

/** The asset-scheme URL of a local file: its absolute path as one encoded component. */
export function assetUrlForPath(path: string): string {
  return "asset://localhost/" + encodeURIComponent(path);
}

/** The media server's URL of a local file, every "/" of the path encoded too. */
export function mediaServerUrlForPath(port: number, path: string): string {
  return `http://127.0.0.1:${port}/` + encodeURIComponent(path);
}

/** A "file://" value turned back into its path; anything else is a path already. */
export function pathFromFileUrl(value: string): string {
  if (!value.startsWith("file://")) return value;
  const rest = value.slice("file://".length);
  try {
    return decodeURIComponent(rest);
  } catch {
    return rest;
  }
}

/** For images and small previews: URLs unchanged, paths through the asset scheme. */
export function toWebviewSrc(value: string): string {
  return hasPassThroughScheme(value) ? value : assetUrlForPath(value);
}

/** The same rule as toWebviewSrc, under the name the generation nodes use. */
export const mediaSrc = toWebviewSrc;
