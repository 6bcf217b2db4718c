import { useEffect } from "react";
import { isTextEntryTarget } from "./domQueries";

function carries(event: DragEvent, type: string): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes(type);
}

// A file or link dropped where nothing takes it would make the web view
// open it in place of the interface.
function wouldNavigate(event: DragEvent): boolean {
  if (event.defaultPrevented) return false;
  if (event.target instanceof HTMLInputElement && event.target.type === "file") return false;
  if (carries(event, "Files")) return true;
  return carries(event, "text/uri-list") && !isTextEntryTarget(event.target);
}

/** While the canvas is shown, no drop replaces the interface. */
export function useFileDropGuard(): void {
  useEffect(() => {
    const onDragOver = (event: DragEvent) => {
      if (!wouldNavigate(event)) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
    };
    const onDrop = (event: DragEvent) => {
      if (wouldNavigate(event)) event.preventDefault();
    };
    window.addEventListener("dragover", onDragOver);
    window.addEventListener("drop", onDrop);
    return () => {
      window.removeEventListener("dragover", onDragOver);
      window.removeEventListener("drop", onDrop);
    };
  }, []);
}
