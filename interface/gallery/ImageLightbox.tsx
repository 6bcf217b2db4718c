import { useState, type SyntheticEvent, type WheelEvent } from "react";
import { FullWindowOverlay } from "../app/ui/full-window-overlay";
import { Icon } from "../app/ui/icons";
import { zoomAfterWheel, zoomLabel } from "./lightboxZoom";

export type ImageLightboxProps = {
  /** A displayable URL (see toWebviewSrc), or none for the placeholder. */
  src?: string | null;
  onClose: () => void;
};

const stop = (event: SyntheticEvent) => event.stopPropagation();

/** A full-window image viewer with wheel zoom; a click beside the image, the cross or Escape closes it. */
export function ImageLightbox({ src, onClose }: ImageLightboxProps) {
  const [zoom, setZoom] = useState(1);

  const onWheel = (event: WheelEvent) => {
    const { deltaY } = event;
    setZoom((current) => zoomAfterWheel(current, deltaY));
  };

  return (
    <FullWindowOverlay
      title="Image viewer"
      onClose={onClose}
      data-slot="image-lightbox"
      className="z-[9999] bg-black/90 backdrop-blur-sm"
      onClick={onClose}
      onWheel={onWheel}
    >
      <button
        type="button"
        title="Close"
        aria-label="Close"
        className="absolute top-5 right-5 flex size-9 items-center justify-center rounded-full bg-white/10 text-white/70 transition-colors hover:bg-white/20 hover:text-white"
        onClick={(event) => {
          stop(event);
          onClose();
        }}
      >
        <Icon name="x" className="size-4" />
      </button>
      {src ? (
        <img
          src={src}
          alt="Fullscreen preview"
          draggable={false}
          className="max-h-[90vh] max-w-[90vw] object-contain transition-transform duration-150 ease-out select-none"
          style={{ transform: `scale(${zoom})` }}
          onClick={stop}
        />
      ) : (
        <Icon
          name="image"
          data-testid="lightbox-placeholder"
          className="size-16 text-zinc-500 opacity-30"
          strokeWidth={1}
        />
      )}
      {zoom !== 1 && (
        <div className="absolute bottom-5 left-1/2 -translate-x-1/2 rounded-full bg-white/10 px-3 py-1 text-xs text-white/70 tabular-nums">
          {zoomLabel(zoom)}
        </div>
      )}
    </FullWindowOverlay>
  );
}
