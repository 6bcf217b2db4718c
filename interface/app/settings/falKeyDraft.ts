import { useCallback, useEffect, useRef, useState } from "react";
import { useSettingsStore, whenApiKeysLoaded } from "../settingsStore";

export type FalKeyDraftState = {
  /** The user typed into the field. */
  touched: boolean;
  draft: string;
  /** The key the page loaded into the field or saved itself, if any. */
  heldKey: string | null;
};

/**
 * What "Save Settings" does with the stored Fal key: the text to set (empty:
 * remove the key), or undefined to leave the credential store alone. A field
 * the user never touched changes nothing, and an emptied field removes only
 * a key the page itself held: a key that had not arrived yet, or could not
 * be read, is never deleted unseen.
 */
export function falKeyToSave({ touched, draft, heldKey }: FalKeyDraftState): string | undefined {
  if (!touched) return undefined;
  if (draft === "" && !heldKey) return undefined;
  return draft;
}

/**
 * The Fal key field's draft for one visit of the settings page. It starts as
 * the stored key; when the credential store answers only after the page
 * opened, an untouched draft takes the key then.
 */
export function useFalKeyDraft() {
  const [draft, setDraft] = useState(() => useSettingsStore.getState().falApiKey ?? "");
  const touched = useRef(false);
  const heldKey = useRef<string | null>(useSettingsStore.getState().falApiKey);

  useEffect(() => {
    let shown = true;
    void whenApiKeysLoaded().then(() => {
      if (!shown || touched.current) return;
      const key = useSettingsStore.getState().falApiKey;
      heldKey.current = key;
      setDraft(key ?? "");
    });
    return () => {
      shown = false;
    };
  }, []);

  const edit = useCallback((text: string) => {
    touched.current = true;
    setDraft(text);
  }, []);

  /** The change to make on saving (see falKeyToSave). */
  const keyToSave = useCallback(
    () => falKeyToSave({ touched: touched.current, draft, heldKey: heldKey.current }),
    [draft],
  );

  /** After a save: the key now in place is the page's own. */
  const markSaved = useCallback((key: string) => {
    heldKey.current = key === "" ? null : key;
  }, []);

  return { draft, edit, keyToSave, markSaved };
}
