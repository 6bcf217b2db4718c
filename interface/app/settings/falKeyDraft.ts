import { useCallback, useEffect, useRef, useState } from "react";
import { useSettingsStore } from "../settingsStore";

export type FalKeyDraftState = {
  /** The user typed into the field. */
  touched: boolean;
  draft: string;
  /** The key the page loaded into the field or saved itself, if any. */
  heldKey: string | null;
  /** Why the stored key could not be read, if so. */
  readError: string | null;
};

/**
 * What "Save Settings" does with the stored Fal key: the text to set (empty:
 * remove the key), or undefined to leave the credential store alone. A field
 * the user never touched changes nothing, and an emptied field removes only
 * a key the page itself held: a key that had not arrived yet, or could not
 * be read, is never deleted unseen, and a key that could not be read is not
 * replaced either.
 */
export function falKeyToSave({
  touched,
  draft,
  heldKey,
  readError,
}: FalKeyDraftState): string | undefined {
  if (!touched || readError !== null) return undefined;
  if (draft === "" && !heldKey) return undefined;
  return draft;
}

/**
 * The Fal key field's draft for one visit of the settings page. It starts as
 * the stored key; when the key arrives only after the page opened (the
 * credential store's first answer, or a read tried again), an untouched
 * draft takes it then. While the stored key cannot be read the draft is
 * empty and the field says why.
 */
export function useFalKeyDraft() {
  const storedKey = useSettingsStore((s) => s.falApiKey);
  const readError = useSettingsStore((s) => s.keyReadErrors.falApiKey);
  const [draft, setDraft] = useState(() => storedKey ?? "");
  const touched = useRef(false);
  const heldKey = useRef<string | null>(storedKey);

  useEffect(() => {
    if (touched.current) return;
    heldKey.current = storedKey;
    setDraft(storedKey ?? "");
  }, [storedKey]);

  useEffect(() => {
    if (readError === null) return;
    touched.current = false;
    heldKey.current = null;
    setDraft("");
  }, [readError]);

  const edit = useCallback((text: string) => {
    touched.current = true;
    setDraft(text);
  }, []);

  /** The change to make on saving (see falKeyToSave). */
  const keyToSave = useCallback(
    () => falKeyToSave({ touched: touched.current, draft, heldKey: heldKey.current, readError }),
    [draft, readError],
  );

  /** After a save: the key now in place is the page's own. */
  const markSaved = useCallback((key: string) => {
    heldKey.current = key === "" ? null : key;
  }, []);

  return { draft, edit, keyToSave, markSaved, readError };
}
