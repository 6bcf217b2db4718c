import { useCallback, useEffect, useRef, useState } from "react";
import { useSettingsStore } from "../settingsStore";

/** How long "Saved" shows after a save. */
export const SAVED_CONFIRMATION_MS = 2000;

export type SaveDrafts = {
  /** The Fal key to set (empty: remove it), or undefined to leave it alone. */
  falKey: string | undefined;
  outputDirectory: string;
};

/**
 * "Save Settings": writes the output folder and, when asked to, the Fal key.
 * "Saved" shows once everything is kept, for 2000 ms from the first success
 * (a further click does not prolong it); a key the credential store could
 * not take shows its error instead.
 */
export function useSaveSettings(onKeySaved: (key: string) => void) {
  const setFalApiKey = useSettingsStore((s) => s.setFalApiKey);
  const setOutputDirectory = useSettingsStore((s) => s.setOutputDirectory);
  const [confirming, setConfirming] = useState(false);
  const [keyError, setKeyError] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const shown = useRef(true);

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
    };
  }, []);

  const confirm = useCallback(() => {
    if (timer.current) return;
    setConfirming(true);
    timer.current = setTimeout(() => {
      timer.current = null;
      setConfirming(false);
    }, SAVED_CONFIRMATION_MS);
  }, []);

  const save = useCallback(
    async ({ falKey, outputDirectory }: SaveDrafts) => {
      setOutputDirectory(outputDirectory);
      if (falKey === undefined) {
        setKeyError(null);
        confirm();
        return;
      }
      const result = await setFalApiKey(falKey === "" ? null : falKey);
      if (!shown.current) return;
      if (!result.saved) {
        if (timer.current) clearTimeout(timer.current);
        timer.current = null;
        setConfirming(false);
        setKeyError(result.error);
        return;
      }
      onKeySaved(falKey);
      setKeyError(null);
      confirm();
    },
    [setFalApiKey, setOutputDirectory, confirm, onKeySaved],
  );

  return { save, confirming, keyError };
}
