import { memo, useEffect, useRef, useState } from "react";
import { icons } from "../app/ui/icons";
import { useMediaServerUrl } from "./useMediaServerUrl";

const THUMBNAIL_TIME_S = 0.1;
const THUMBNAIL_QUALITY = 0.8;

/** The frame at 0.1 s as a JPEG data URL, drawn from a detached video element. */
function useVideoThumbnail(url: string | null): string | null {
  const [thumbnail, setThumbnail] = useState<string | null>(null);

  useEffect(() => {
    if (url === null || thumbnail !== null) return;
    const video = document.createElement("video");
    video.crossOrigin = "anonymous";
    video.muted = true;
    video.preload = "metadata";

    const onLoadedData = () => {
      video.currentTime = THUMBNAIL_TIME_S;
    };
    const onSeeked = () => {
      // A video without a picture (sound only) has no frame to draw: its
      // empty canvas would give the URL "data:,". The placeholder stays.
      if (video.videoWidth > 0 && video.videoHeight > 0) {
        try {
          const canvas = document.createElement("canvas");
          canvas.width = video.videoWidth;
          canvas.height = video.videoHeight;
          canvas.getContext("2d")?.drawImage(video, 0, 0, canvas.width, canvas.height);
          setThumbnail(canvas.toDataURL("image/jpeg", THUMBNAIL_QUALITY));
        } catch {
          // No thumbnail: the placeholder stays.
        }
      }
      release();
    };
    const release = () => {
      video.removeEventListener("loadeddata", onLoadedData);
      video.removeEventListener("seeked", onSeeked);
      video.removeAttribute("src");
      video.load();
    };

    video.addEventListener("loadeddata", onLoadedData);
    video.addEventListener("seeked", onSeeked);
    video.src = url;
    return release;
  }, [url, thumbnail]);

  return thumbnail;
}

function ignore() {}

function VideoThumbPreviewComponent({ absolutePath }: { absolutePath: string }) {
  const url = useMediaServerUrl(absolutePath);
  const thumbnail = useVideoThumbnail(url);
  const hoverVideo = useRef<HTMLVideoElement>(null);
  const [hovered, setHovered] = useState(false);
  const Play = icons.play;

  const enter = () => {
    setHovered(true);
    const video = hoverVideo.current;
    if (!video) return;
    try {
      video.currentTime = 0;
      void video.play()?.catch(ignore);
    } catch {
      // Playback failures leave the thumbnail showing.
    }
  };
  const leave = () => {
    setHovered(false);
    const video = hoverVideo.current;
    if (!video) return;
    try {
      video.pause();
      video.currentTime = 0;
    } catch {
      // As above.
    }
  };

  return (
    <div
      className="relative w-full overflow-hidden"
      data-testid="video-thumb-preview"
      onPointerEnter={enter}
      onPointerLeave={leave}
    >
      {thumbnail === null ? (
        <div className="flex min-h-[8.75rem] flex-col items-center justify-center gap-2">
          <div className="flex size-10 items-center justify-center rounded-full bg-zinc-800 text-zinc-400">
            <Play className="size-4" />
          </div>
          <span className="animate-pulse text-xs text-zinc-500">Loading thumbnail…</span>
        </div>
      ) : (
        <>
          <img src={thumbnail} alt="" draggable={false} className="block w-full" />
          <div className="pointer-events-none absolute inset-0 flex items-center justify-center">
            <div className="flex size-10 items-center justify-center rounded-full bg-black/50 text-white backdrop-blur-sm">
              <Play className="size-4" />
            </div>
          </div>
        </>
      )}
      {url !== null && (
        <video
          ref={hoverVideo}
          src={url}
          muted
          playsInline
          loop
          preload="none"
          className={`absolute inset-0 size-full object-cover transition-opacity duration-200 ${
            hovered ? "opacity-100" : "opacity-0"
          }`}
        />
      )}
    </div>
  );
}

export const VideoThumbPreview = memo(VideoThumbPreviewComponent);
