import { useReactFlow, type XYPosition } from "@xyflow/react";
import { useCallback, useMemo, type DragEvent } from "react";
import { toast } from "sonner";
import type { NodeDataPatch } from "../types";
import { useWorkflowStore } from "../workflowStore";
import {
  galleryDropNodePatch,
  isVellarionFile,
  readGalleryDrop,
  refusedDropMessage,
} from "./galleryDrop";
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

  const place = useCallback(
    async (filePath: string, position: XYPosition, patch: NodeDataPatch) => {
      if (!(await isVellarionFile(filePath))) {
        console.warn("[gallery-drop] Refused a file outside Documents:", filePath);
        toast.error("Not Added", { description: refusedDropMessage(filePath), duration: 3000 });
        return;
      }
      takeSnapshot();
      const id = addNodeAt("MediaUploadNode", position);
      useWorkflowStore.getState().updateNode(id, patch);
    },
    [takeSnapshot, addNodeAt],
  );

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
      const position = screenToFlowPosition({ x: event.clientX, y: event.clientY });
      void place(record.filePath, position, patch);
    },
    [place, screenToFlowPosition],
  );

  return useMemo(() => ({ onDragOver, onDrop }), [onDragOver, onDrop]);
}
