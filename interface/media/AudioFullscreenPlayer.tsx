import { memo } from "react";
import { icons } from "../app/ui/icons";
import { useMediaServerUrl } from "./useMediaServerUrl";

function AudioFullscreenPlayerComponent({ absolutePath }: { absolutePath: string }) {
  const url = useMediaServerUrl(absolutePath);
  const Music = icons.music;
  return (
    <div className="flex size-full flex-col items-center justify-center gap-8">
      <Music className="size-32 text-zinc-700" />
      {url === null ? (
        <p className="text-sm text-zinc-500">Loading…</p>
      ) : (
        <audio controls src={url} className="w-full max-w-[32rem]" />
      )}
    </div>
  );
}

export const AudioFullscreenPlayer = memo(AudioFullscreenPlayerComponent);
