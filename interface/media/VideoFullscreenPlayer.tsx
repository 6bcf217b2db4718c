import { memo, useEffect, useState, type SyntheticEvent } from "react";
import { icons } from "../app/ui/icons";
import { useMediaServerUrl } from "./useMediaServerUrl";

/** The detail line under "Video preview unavailable". */
export function videoErrorDetail(error: MediaError | null, networkState: number): string {
  const code = error?.code ?? "?";
  const message = error?.message || "unknown";
  return `code=${code} message="${message}" networkState=${networkState}`;
}

function VideoFullscreenPlayerComponent({ absolutePath }: { absolutePath: string }) {
  const url = useMediaServerUrl(absolutePath);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => setFailure(null), [url]);

  if (url === null) {
    return (
      <div className="flex size-full items-center justify-center text-sm text-zinc-500">
        Loading…
      </div>
    );
  }
  if (failure !== null) {
    const Warning = icons["triangle-alert"];
    return (
      <div className="flex size-full flex-col items-center justify-center gap-2 text-center">
        <Warning className="size-10 text-amber-400" />
        <p className="text-sm text-zinc-300">Video preview unavailable</p>
        <p className="font-mono text-xs text-zinc-500">{failure}</p>
      </div>
    );
  }
  const onError = (event: SyntheticEvent<HTMLVideoElement>) => {
    const video = event.currentTarget;
    setFailure(videoErrorDetail(video.error, video.networkState));
  };
  return (
    <video
      key={url}
      src={url}
      controls
      playsInline
      className="size-full object-contain"
      onError={onError}
    />
  );
}

export const VideoFullscreenPlayer = memo(VideoFullscreenPlayerComponent);
