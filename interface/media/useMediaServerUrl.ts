import { useEffect, useState } from "react";
import { getMediaServerPort } from "../app/commands";
import { mediaServerUrlForPath } from "./mediaUrls";

/**
 * For players that are always given an absolute path: its media-server URL,
 * null until the port is known. A failed port query keeps the previous
 * result; an answer for a path that has changed meanwhile is dropped.
 */
export function useMediaServerUrl(absolutePath: string): string | null {
  const [url, setUrl] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    getMediaServerPort().then(
      (port) => current && setUrl(mediaServerUrlForPath(port, absolutePath)),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [absolutePath]);

  return url;
}
