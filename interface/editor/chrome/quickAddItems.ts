import { icons, type IconComponent } from "../../app/ui/icons";
import type { WorkflowNodeKind } from "../types";

export type QuickAddItem = {
  type: WorkflowNodeKind;
  label: string;
  icon: IconComponent;
  color: string;
};

// Audio is orange here, matching the audio colour of edges and handles.
export const quickAddItems: readonly QuickAddItem[] = [
  { type: "ImageNode", label: "Image", icon: icons.sparkles, color: "text-violet-500" },
  { type: "VideoNode", label: "Video", icon: icons.video, color: "text-emerald-500" },
  { type: "TextNode", label: "Text", icon: icons.type, color: "text-blue-500" },
  { type: "AudioNode", label: "Audio", icon: icons.music, color: "text-orange-500" },
  {
    type: "MediaUploadNode",
    label: "Media Upload",
    icon: icons["file-up"],
    color: "text-amber-500",
  },
];
