import { createContext } from "react";

/** Whether the gallery panel is open: what floats over the page from it (a card's menu) closes with it. */
export const GalleryPanelOpen = createContext(true);

/**
 * Whether the panel is sliding in (the first 300 ms after it opens): an
 * image that arrives meanwhile is shown at once, and the stand-ins do not
 * pulse. Nobody sees a fade or a pulse through the slide, and without a GPU
 * their layers made every frame of it several times dearer.
 */
export const GalleryPanelOpening = createContext(false);

/** How long the panel takes to slide in or out. */
export const PANEL_SLIDE_MS = 300;
