import { useEffect, useState } from "react";
import { getMediaServerPort } from "../app/commands";
import { hasPassThroughScheme, mediaServerUrlForPath, pathFromFileUrl } from "./mediaUrls";

/**
 * For players that may be given a URL or a path: URLs as they are, paths
 * (also as "file://" URLs) through the media server. Null for no value or
 * when the port cannot be had. The previous result stays until the port
 * arrives; an answer for a value that has changed meanwhile is dropped.
 */
export function useResolvedMediaUrl(value: string | null | undefined): string | null {
  const [resolved, setResolved] = useState<string | null>(null);

  useEffect(() => {
    if (value === null || value === undefined || value === "") {
      setResolved(null);
      return;
    }
    if (hasPassThroughScheme(value)) {
      setResolved(value);
      return;
    }
    const path = pathFromFileUrl(value);
    let current = true;
    getMediaServerPort().then(
      (port) => current && setResolved(mediaServerUrlForPath(port, path)),
      () => current && setResolved(null),
    );
    return () => {
      current = false;
    };
  }, [value]);

  return resolved;
}
