import { create } from "zustand";

/**
 * Whether the view still waits for its first fit, to the nodes of the
 * workflow the canvas opens with: what is drawn around the view, and the
 * zoom the toolbar shows, wait for it. Set by the canvas's `OpeningFit`
 * from the moment it mounts until that fit is made or dropped.
 */
export const useOpeningFitState = create<{ pending: boolean }>()(() => ({ pending: false }));
