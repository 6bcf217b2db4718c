import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { flushBeforeQuit } from "../../app/beforeQuit";
import type { SaveStatus } from "../chrome/chromeTypes";
import { whenProjectStored } from "../projects/projectStorage";
import { useProjectStore } from "../projects/projectStore";
import { useWorkflowStore } from "../workflowStore";
import { projectRecordToSave } from "./projectRecordToSave";
import { storeWaitingView } from "./useStoredView";

const AUTO_SAVE_DELAY_MS = 600;

export type AutoSave = {
  status: SaveStatus;
  markDirty: () => void;
  /** A workflow just opened: saved, unless its last save could not be stored. */
  markSaved: () => void;
  /**
   * Saves the open workflow now. With `createRecord` a workflow that has no
   * record gets one; otherwise such a workflow is skipped. Gives whether it saved.
   */
  saveNow: (options?: { createRecord?: boolean }) => boolean;
  /** Runs a workflow load; the changes it makes do not count as edits. */
  runLoad: (load: () => void) => void;
  /**
   * Runs a change of the open workflow that is no edit (the canvas
   * measuring the nodes it draws): it neither makes the workflow unsaved
   * nor puts off a save that is due; the next save takes it along.
   */
  runNoEdit: (change: () => void) => void;
};

function openRecord() {
  const { id } = useWorkflowStore.getState();
  return useProjectStore.getState().projects.find((project) => project.id === id);
}

/**
 * The save status of the open workflow ("saved" -> "dirty" -> "saving" ->
 * "saved", or "failed" when the record could not be stored) and its
 * auto-save, 600 ms after the last change. "Saving" lasts until the record
 * is stored; an edit meanwhile makes the workflow "dirty" again, and so does
 * an edit after a failed save, which the next save tries again. Leaving the
 * canvas, hiding the page, closing the window or quitting the app saves what
 * is pending.
 */
export function useAutoSave(): AutoSave {
  const [status, setStatusState] = useState<SaveStatus>("saved");
  const statusRef = useRef<SaveStatus>("saved");
  const timerRef = useRef<ReturnType<typeof setTimeout> | null>(null);
  const loadingRef = useRef(false);
  const noEditRef = useRef(false);
  // Each save's number: the outcome of a save counts only while no other has started since.
  const saveRef = useRef(0);

  const clearTimer = useCallback(() => {
    if (timerRef.current !== null) clearTimeout(timerRef.current);
    timerRef.current = null;
  }, []);

  // Declared through a ref so that the timer, the status and the save can call each other.
  const rescheduleRef = useRef<() => void>(() => {});

  const setStatus = useCallback((next: SaveStatus) => {
    statusRef.current = next;
    setStatusState(next);
    rescheduleRef.current();
  }, []);

  const saveNow = useCallback(
    ({ createRecord = false }: { createRecord?: boolean } = {}) => {
      // The view the canvas shows, if it still holds it back.
      storeWaitingView();
      clearTimer();
      const record = openRecord();
      if (!record && !createRecord) return false;
      setStatus("saving");
      const saved = projectRecordToSave(useWorkflowStore.getState(), record, Date.now());
      useProjectStore.getState().upsertProject(saved);
      const save = ++saveRef.current;
      void whenProjectStored(saved.id).then((outcome) => {
        if (save !== saveRef.current || statusRef.current !== "saving") return;
        setStatus(outcome.ok ? "saved" : "failed");
      });
      return true;
    },
    [clearTimer, setStatus],
  );

  rescheduleRef.current = () => {
    clearTimer();
    if (statusRef.current !== "dirty" || !openRecord()) return;
    timerRef.current = setTimeout(() => {
      timerRef.current = null;
      saveNow();
    }, AUTO_SAVE_DELAY_MS);
  };

  const markDirty = useCallback(() => setStatus("dirty"), [setStatus]);
  const markSaved = useCallback(() => {
    setStatus("saved");
    const save = ++saveRef.current;
    void whenProjectStored(useWorkflowStore.getState().id).then((outcome) => {
      if (!outcome.ok && save === saveRef.current && statusRef.current === "saved") {
        setStatus("failed");
      }
    });
  }, [setStatus]);

  const runLoad = useCallback((load: () => void) => {
    loadingRef.current = true;
    try {
      load();
    } finally {
      setTimeout(() => {
        loadingRef.current = false;
      }, 0);
    }
  }, []);

  // Synchronous, as the stores are: whatever the change writes is written
  // before it returns.
  const runNoEdit = useCallback((change: () => void) => {
    const outer = noEditRef.current;
    noEditRef.current = true;
    try {
      change();
    } finally {
      noEditRef.current = outer;
    }
  }, []);

  useEffect(() => {
    const offWorkflow = useWorkflowStore.subscribe((state, previous) => {
      if (noEditRef.current) return;
      const contentChanged =
        state.nodes !== previous.nodes ||
        state.edges !== previous.edges ||
        state.viewport !== previous.viewport;
      if (contentChanged && statusRef.current !== "dirty" && !loadingRef.current) {
        setStatus("dirty");
      } else if (contentChanged || state.name !== previous.name || state.id !== previous.id) {
        rescheduleRef.current();
      }
    });
    const offProjects = useProjectStore.subscribe((state, previous) => {
      if (state.projects === previous.projects) return;
      const { id } = useWorkflowStore.getState();
      const before = previous.projects.find((project) => project.id === id);
      const after = state.projects.find((project) => project.id === id);
      if (before !== after) rescheduleRef.current();
    });

    // Edits of the last moments must survive the window going away. When
    // the app quits, the shell waits for the write this starts.
    const flush = () => {
      if (statusRef.current === "dirty" || statusRef.current === "failed") saveNow();
    };
    const offQuit = flushBeforeQuit(flush);
    const onVisibilityChange = () => {
      if (document.visibilityState === "hidden") flush();
    };
    window.addEventListener("pagehide", flush);
    window.addEventListener("beforeunload", flush);
    document.addEventListener("visibilitychange", onVisibilityChange);

    return () => {
      offWorkflow();
      offProjects();
      offQuit();
      window.removeEventListener("pagehide", flush);
      window.removeEventListener("beforeunload", flush);
      document.removeEventListener("visibilitychange", onVisibilityChange);
      clearTimer();
      // Leaving the canvas saves once, with the state of this moment.
      saveNow();
    };
  }, [clearTimer, saveNow, setStatus]);

  return useMemo(
    () => ({ status, markDirty, markSaved, saveNow, runLoad, runNoEdit }),
    [status, markDirty, markSaved, saveNow, runLoad, runNoEdit],
  );
}
