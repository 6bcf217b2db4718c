import { useCallback, useEffect, useRef, useState } from "react";
import { useSettingsStore } from "./settingsStore";

/**
 * "Try Again" for a stored key that could not be read: reads it again, and
 * the keyring asks to be unlocked again. One attempt at a time, so that one
 * click shows one prompt.
 */
export function useKeyReadRetry(): { retry: () => void; retrying: boolean } {
  const [retrying, setRetrying] = useState(false);
  const pending = useRef(false);
  const shown = useRef(true);

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const retry = useCallback(() => {
    if (pending.current) return;
    pending.current = true;
    setRetrying(true);
    void useSettingsStore
      .getState()
      .readApiKeysAgain()
      .finally(() => {
        pending.current = false;
        if (shown.current) setRetrying(false);
      });
  }, []);

  return { retry, retrying };
}
