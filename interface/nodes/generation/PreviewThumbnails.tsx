import { memo } from "react";
import type { UpstreamPreview } from "./collectUpstreamInputs";

const MAX_THUMBNAILS = 4;

// The frame's inner corners: its radius less its border.
const thumbnailMediaClass = "block size-full rounded-[calc(var(--radius-md)-1px)] object-cover";

export type PreviewThumbnailsProps = {
  previews: readonly UpstreamPreview[];
  /** The alternative text of the n-th image (from 1). */
  imageAlt: (n: number) => string;
};

/**
 * Up to four of the wired media, small, at the body's bottom left. Each
 * picture rounds itself to its frame's inner corners rather than the frame
 * clipping it, so that no frame is a paint layer of its own.
 */
function PreviewThumbnailsComponent({ previews, imageAlt }: PreviewThumbnailsProps) {
  if (previews.length === 0) return null;
  return (
    <div className="pointer-events-none z-10 m-2 flex gap-1 self-end justify-self-start">
      {previews.slice(0, MAX_THUMBNAILS).map((preview, index) => (
        <div
          key={preview.edgeId}
          title={preview.sourceTitle}
          data-testid="wired-thumbnail"
          className="pointer-events-auto size-8 rounded-md border border-white/15 bg-zinc-900"
        >
          {preview.mediaType === "video" ? (
            <video
              src={preview.previewSrc}
              muted
              playsInline
              preload="metadata"
              className={thumbnailMediaClass}
            />
          ) : (
            <img
              src={preview.previewSrc}
              alt={imageAlt(index + 1)}
              draggable={false}
              className={thumbnailMediaClass}
            />
          )}
        </div>
      ))}
    </div>
  );
}

export const PreviewThumbnails = memo(PreviewThumbnailsComponent);
