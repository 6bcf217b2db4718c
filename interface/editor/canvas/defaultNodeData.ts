import { defaultModelByNodeKind } from "../../models/presets";
import type { ModelRef } from "../../models/modelRef";
import type { WorkflowNodeData, WorkflowNodeKind } from "../types";

const idle = { runState: "idle", progress: 0, errorMessage: null } as const;

// Each call gives fresh objects, so no two nodes share their inputs or model.
function model(kind: keyof typeof defaultModelByNodeKind): ModelRef {
  return { ...defaultModelByNodeKind[kind] };
}

/** The data a new node of each kind starts with. */
export function defaultNodeData(kind: WorkflowNodeKind): WorkflowNodeData {
  switch (kind) {
    case "ImageNode":
      return {
        kind,
        title: "Image",
        ...idle,
        model: model(kind),
        inputs: { prompt: "" },
        outputType: "image",
        lastOutputUrl: null,
        lastSavedPath: null,
      };
    case "VideoNode":
      return {
        kind,
        title: "Video",
        ...idle,
        model: model(kind),
        inputs: { prompt: "" },
        outputType: "video",
        lastOutputUrl: null,
        lastSavedPath: null,
        fileName: "",
        mimeType: "",
        sourcePath: "",
      };
    case "TextNode":
      return {
        kind,
        title: "Text",
        ...idle,
        model: model(kind),
        inputs: { prompt: "" },
        outputType: "text",
        text: "",
        lastSavedPath: null,
      };
    case "AudioNode":
      return {
        kind,
        title: "Audio",
        ...idle,
        model: model(kind),
        inputs: { prompt: "" },
        outputType: "audio",
        lastOutputUrl: null,
        lastSavedPath: null,
      };
    case "MediaUploadNode":
      return {
        kind,
        title: "Media Upload",
        ...idle,
        outputType: "image",
        fileName: "",
        mimeType: "",
        mediaUrl: null,
        replicateUrl: null,
      };
  }
}
