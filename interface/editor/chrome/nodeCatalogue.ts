import { icons, type IconComponent } from "../../app/ui/icons";
import type { WorkflowNodeKind } from "../types";

export type NodeCatalogueEntry = {
  type: WorkflowNodeKind;
  label: string;
  description: string;
  icon: IconComponent;
  iconBg: string;
  iconColor: string;
  hoverBg: string;
  shortcut: string;
  section: "generate" | "input";
};

export type NodeToolboxEntry = {
  id: string;
  label: string;
  description: string;
  icon: IconComponent;
  iconBg: string;
  iconColor: string;
  hoverBg: string;
};

// Class names are written out in full so the stylesheet build finds them.
export const nodeCatalogue: readonly NodeCatalogueEntry[] = [
  {
    type: "ImageNode",
    label: "Image",
    description: "Generate images with AI",
    icon: icons.sparkles,
    iconBg: "bg-violet-500/10",
    iconColor: "text-violet-400",
    hoverBg: "hover:bg-violet-500/5",
    shortcut: "I",
    section: "generate",
  },
  {
    type: "VideoNode",
    label: "Video",
    description: "Generate videos with AI",
    icon: icons.video,
    iconBg: "bg-emerald-500/10",
    iconColor: "text-emerald-400",
    hoverBg: "hover:bg-emerald-500/5",
    shortcut: "V",
    section: "generate",
  },
  {
    type: "TextNode",
    label: "Text",
    description: "Generate text with LLMs",
    icon: icons.type,
    iconBg: "bg-blue-500/10",
    iconColor: "text-blue-400",
    hoverBg: "hover:bg-blue-500/5",
    shortcut: "T",
    section: "generate",
  },
  {
    type: "AudioNode",
    label: "Audio",
    description: "Generate audio & speech",
    icon: icons.music,
    iconBg: "bg-sky-500/10",
    iconColor: "text-sky-400",
    hoverBg: "hover:bg-sky-500/5",
    shortcut: "A",
    section: "generate",
  },
  {
    type: "MediaUploadNode",
    label: "Media Upload",
    description: "Upload images, video, or audio",
    icon: icons["file-up"],
    iconBg: "bg-amber-500/10",
    iconColor: "text-amber-400",
    hoverBg: "hover:bg-amber-500/5",
    shortcut: "U",
    section: "input",
  },
];

export const nodeToolbox: readonly NodeToolboxEntry[] = [
  {
    id: "import-fal",
    label: "Import Model from Fal",
    description: "Browse and import any model from fal.ai",
    icon: icons.globe,
    iconBg: "bg-cyan-500/10",
    iconColor: "text-cyan-400",
    hoverBg: "hover:bg-cyan-500/5",
  },
];

export type FilteredNodeCatalogue = {
  generate: NodeCatalogueEntry[];
  input: NodeCatalogueEntry[];
  toolbox: NodeToolboxEntry[];
};

function contains(text: string, query: string): boolean {
  return text.toLowerCase().includes(query);
}

// The add-node panel's search: a blank query keeps everything; a single
// letter also matches the entry whose shortcut it is.
export function filterNodeCatalogue(search: string): FilteredNodeCatalogue {
  const query = search.toLowerCase().trim();
  const entries = nodeCatalogue.filter(
    (entry) =>
      query === "" ||
      contains(entry.label, query) ||
      contains(entry.description, query) ||
      entry.shortcut.toLowerCase() === query,
  );
  return {
    generate: entries.filter((entry) => entry.section === "generate"),
    input: entries.filter((entry) => entry.section === "input"),
    toolbox: nodeToolbox.filter(
      (entry) => query === "" || contains(entry.label, query) || contains(entry.description, query),
    ),
  };
}
