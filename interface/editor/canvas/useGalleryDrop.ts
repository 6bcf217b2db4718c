import { useReactFlow } from "@xyflow/react";
import { useCallback, useMemo, type DragEvent } from "react";
import { useWorkflowStore } from "../workflowStore";
import { galleryDropNodePatch, readGalleryDrop } from "./galleryDrop";
import type { CanvasHistory } from "./useCanvasHistory";
import type { NodeFactory } from "./useNodeFactory";

/** A saved output dragged from the gallery becomes a media-upload node where it is dropped. */
export function useGalleryDrop(history: CanvasHistory, factory: NodeFactory) {
  const { screenToFlowPosition } = useReactFlow();
  const { takeSnapshot } = history;
  const { addNodeAt } = factory;

  const onDragOver = useCallback((event: DragEvent) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  }, []);

  const onDrop = useCallback(
    (event: DragEvent) => {
      const record = readGalleryDrop(event.dataTransfer);
      if (!record) {
        console.warn("[gallery-drop] No generation payload found in drop event");
        return;
      }
      event.preventDefault();
      console.log("[gallery-drop] Received drop:", {
        id: record.id,
        mediaType: record.mediaType,
        filePath: record.filePath,
      });
      const patch = galleryDropNodePatch(record);
      if (!patch) return;
      takeSnapshot();
      const id = addNodeAt(
        "MediaUploadNode",
        screenToFlowPosition({ x: event.clientX, y: event.clientY }),
      );
      useWorkflowStore.getState().updateNode(id, patch);
    },
    [takeSnapshot, addNodeAt, screenToFlowPosition],
  );

  return useMemo(() => ({ onDragOver, onDrop }), [onDragOver, onDrop]);
}
