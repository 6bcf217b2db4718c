import { memo } from "react";
import type { UpstreamPreview } from "./collectUpstreamInputs";

const MAX_THUMBNAILS = 4;

export type PreviewThumbnailsProps = {
  previews: readonly UpstreamPreview[];
  /** The alternative text of the n-th image (from 1). */
  imageAlt: (n: number) => string;
};

/** Up to four of the wired media, small, at the body's bottom left. */
function PreviewThumbnailsComponent({ previews, imageAlt }: PreviewThumbnailsProps) {
  if (previews.length === 0) return null;
  return (
    <div className="pointer-events-none absolute bottom-2 left-2 z-10 flex gap-1">
      {previews.slice(0, MAX_THUMBNAILS).map((preview, index) => (
        <div
          key={preview.edgeId}
          title={preview.sourceTitle}
          data-testid="wired-thumbnail"
          className="pointer-events-auto size-8 overflow-hidden rounded-md border border-white/15 bg-zinc-900"
        >
          {preview.mediaType === "video" ? (
            <video
              src={preview.previewSrc}
              muted
              playsInline
              preload="metadata"
              className="size-full object-cover"
            />
          ) : (
            <img
              src={preview.previewSrc}
              alt={imageAlt(index + 1)}
              draggable={false}
              className="size-full object-cover"
            />
          )}
        </div>
      ))}
    </div>
  );
}

export const PreviewThumbnails = memo(PreviewThumbnailsComponent);
