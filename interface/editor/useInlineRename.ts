import { useEffect, useRef, useState, type KeyboardEvent } from "react";

export type InlineRename = {
  editing: boolean;
  draft: string;
  setDraft: (draft: string) => void;
  inputRef: { current: HTMLInputElement | null };
  /** Opens the box on the current name (again, when already open) and selects it. */
  start: () => void;
  /** Renames to the trimmed draft when it is not empty and differs; ends editing in every case. */
  commit: () => void;
  /** Ends editing and drops the draft. */
  cancel: () => void;
  /** Enter commits (its default suppressed), Escape cancels. */
  onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void;
};

/**
 * A name edited in place: a text box over the name that takes the focus,
 * its text selected, `focusDelayMs` after editing starts. The draft follows
 * the name when it changes from outside.
 */
export function useInlineRename(
  name: string,
  onRename: (name: string) => void,
  focusDelayMs: number,
): InlineRename {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(name);
  const inputRef = useRef<HTMLInputElement>(null);
  const focusTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // Guards against a second commit: the blur that follows Enter, Escape or
  // a press on a confirm button must not rename again or undo a cancel.
  const editingRef = useRef(false);

  useEffect(() => {
    setDraft(name);
  }, [name]);

  useEffect(() => () => clearTimeout(focusTimer.current), []);

  const start = () => {
    setDraft(name);
    editingRef.current = true;
    setEditing(true);
    clearTimeout(focusTimer.current);
    focusTimer.current = setTimeout(() => {
      inputRef.current?.focus();
      inputRef.current?.select();
    }, focusDelayMs);
  };

  const stop = () => {
    editingRef.current = false;
    setEditing(false);
  };

  const commit = () => {
    if (!editingRef.current) return;
    stop();
    const trimmed = draft.trim();
    if (trimmed !== "" && trimmed !== name) onRename(trimmed);
  };

  const cancel = () => {
    stop();
    setDraft(name);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      commit();
    } else if (event.key === "Escape") {
      cancel();
    }
  };

  return { editing, draft, setDraft, inputRef, start, commit, cancel, onKeyDown };
}
