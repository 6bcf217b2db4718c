import { useCallback, useEffect, useRef, useState } from "react";
import { copyText } from "../generation/ErrorLine";

const COPIED_MS = 2000;

/**
 * Copies a text to the page's clipboard (an empty text is not copied) and
 * says "copied" for two seconds after; a refused write is not reported.
 */
export function useCopiedFlag(text: string): [copied: boolean, copy: () => void] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = useCallback(() => {
    if (text === "") return;
    copyText(text);
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  }, [text]);
  return [copied, copy];
}
