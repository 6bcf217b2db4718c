import { useLayoutEffect, useRef, useState } from "react";
import { faceDetailAt, type FaceDetail } from "../../nodes/overview/faceDetail";
import type { CanvasView, ViewFeed } from "./viewFeed";

const pixelRatio = () => window.devicePixelRatio || 1;

/**
 * The detail the nodes' faces are drawn at for the view of `feed`, at the
 * interface scale `scale`. It changes once when the zoom crosses a switch,
 * not at every frame: this component renders only then.
 */
export function useFacesDetail(feed: ViewFeed, scale: number): FaceDetail {
  const [detail, setDetail] = useState<FaceDetail>(() =>
    faceDetailAt(feed.get().zoom, undefined, scale, pixelRatio()),
  );
  const current = useRef(detail);
  useLayoutEffect(() => {
    const follow = (view: CanvasView) => {
      const next = faceDetailAt(view.zoom, current.current, scale, pixelRatio());
      if (next === current.current) return;
      current.current = next;
      setDetail(next);
    };
    follow(feed.get());
    return feed.subscribe(follow);
  }, [feed, scale]);
  return detail;
}
