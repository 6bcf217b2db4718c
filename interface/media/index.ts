// The media module's public face: displayable URLs, the players and the
// media-upload node.
export { mediaSrc, toWebviewSrc } from "./mediaUrls";
export { useMediaServerUrl } from "./useMediaServerUrl";
export { useResolvedMediaUrl } from "./useResolvedMediaUrl";
export { stopAndRewind } from "./stopAndRewind";
export { useMediaPlayback } from "./useMediaPlayback";
export {
  audioExtensions,
  mediaKindForExtension,
  mimeTypeForExtension,
  videoExtensions,
  type MediaKind,
} from "./mediaFiles";
export { AudioFullscreenPlayer } from "./AudioFullscreenPlayer";
export { AudioInlinePlayer } from "./AudioInlinePlayer";
export { VideoFullscreenPlayer } from "./VideoFullscreenPlayer";
export { VideoThumbPreview } from "./VideoThumbPreview";
export { MediaUploadNode } from "./MediaUploadNode";
