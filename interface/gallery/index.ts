// The gallery's public face: the panel the canvas mounts, and the image
// viewer and clipboard copy that the image node uses.
export { GalleryPanel, type GalleryPanelProps } from "./GalleryPanel";
export { ImageLightbox, type ImageLightboxProps } from "./ImageLightbox";
export { copyImageToClipboard } from "./copyImageToClipboard";
