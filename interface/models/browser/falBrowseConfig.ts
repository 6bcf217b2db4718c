import { capitaliseWords } from "../openapi/labels";

/** The generation node kinds, as the model browser is told them. */
export type FalNodeType = "image" | "video" | "text" | "audio";

export type FalCategoryChip = { label: string; category: string };

/** The browser's chips when no node kind is given. */
export const falCategoryChips: readonly FalCategoryChip[] = [
  { label: "Image", category: "text-to-image" },
  { label: "Video", category: "text-to-video" },
  { label: "Text", category: "text-to-text" },
  { label: "Audio", category: "text-to-speech" },
];

export type FalBrowseSettings = {
  title: string;
  placeholder: string;
  /** The model menu's entry that opens the browser. */
  buttonLabel: string;
  /** The registry categories asked for this kind. */
  categories: readonly string[];
};

export const falBrowseConfig: Record<FalNodeType, FalBrowseSettings> = {
  image: {
    title: "Browse Fal Image Models",
    placeholder: "Search image models…",
    buttonLabel: "Browse Fal Models",
    categories: ["text-to-image", "image-to-image"],
  },
  video: {
    title: "Browse Fal Video Models",
    placeholder: "Search video models…",
    buttonLabel: "Browse Fal Models",
    categories: ["text-to-video", "image-to-video"],
  },
  text: {
    title: "Browse Fal Text Models",
    placeholder: "Search text models…",
    buttonLabel: "Browse Fal Models",
    categories: ["text-to-text", "llm", "audio-to-text", "speech-to-text", "video-to-text"],
  },
  audio: {
    title: "Browse Fal Audio Models",
    placeholder: "Search audio models…",
    buttonLabel: "Browse Fal Models",
    categories: ["text-to-speech", "text-to-audio"],
  },
};

/** The browser's texts without a node kind. */
export const falBrowseDefaults = {
  title: "Browse Fal Models",
  placeholder: "Search Fal models…",
} as const;

/** A category as a chip reads it: "text-to-image" is "Text To Image". */
export function categoryLabel(category: string): string {
  return capitaliseWords(category.replaceAll("-", " "));
}

/** The chips of the browser for a node kind, or without one. */
export function chipsFor(nodeType: FalNodeType | undefined): readonly FalCategoryChip[] {
  if (!nodeType) return falCategoryChips;
  const { categories } = falBrowseConfig[nodeType];
  return categories.length > 1
    ? categories.map((category) => ({ label: categoryLabel(category), category }))
    : [];
}
