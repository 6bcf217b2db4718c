import { createContext } from "react";

/** Whether the gallery panel is open: what floats over the page from it (a card's menu) closes with it. */
export const GalleryPanelOpen = createContext(true);
