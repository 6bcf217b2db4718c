import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useHoldWholeFace } from "../nodes/overview/wholeFaceHold";
import { stopAndRewind } from "./stopAndRewind";

/**
 * A player's playing state as its element tells it. A new source stops the
 * element without a pause event (it reloads and reports "emptied" instead),
 * so the state is cleared on every change of the source and on that event;
 * a source that goes away leaves the element playing the old one, so it is
 * stopped and rewound. Until there is a source, `toggle` does nothing.
 * While it plays, the node's whole face is held: the overview drawn when
 * the canvas is zoomed out has no player, and zooming out must not stop it.
 */
export function useMediaPlayback<Element extends HTMLMediaElement>(src: string | null) {
  const ref = useRef<Element>(null);
  const [playing, setPlaying] = useState(false);
  // Cleared in the same render as the new source, so that no frame shows the
  // old state beside it.
  const [shownSrc, setShownSrc] = useState(src);
  if (shownSrc !== src) {
    setShownSrc(src);
    setPlaying(false);
  }

  useEffect(() => {
    if (src === null) stopAndRewind(ref.current);
  }, [src]);
  useHoldWholeFace(playing);

  const events = useMemo(() => {
    const stopped = () => setPlaying(false);
    return {
      onPlay: () => setPlaying(true),
      onPause: stopped,
      onEnded: stopped,
      onEmptied: stopped,
    };
  }, []);

  const toggle = useCallback(() => {
    const element = ref.current;
    if (!element || src === null) return;
    if (element.paused) void element.play()?.catch(() => {});
    else element.pause();
  }, [src]);

  return { ref, playing, toggle, events };
}
