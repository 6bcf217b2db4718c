import { memo, useEffect, useRef, useState } from "react";
import { thumbnailUrl } from "./thumbnailUrl";

export type LazyThumbnailProps = { src: string };

/** A 16:9 thumbnail that loads only once it comes within 200 px of the visible area. */
function LazyThumbnailComponent({ src }: LazyThumbnailProps) {
  const box = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(false);

  useEffect(() => {
    const element = box.current;
    if (!element || near) return;
    if (typeof IntersectionObserver === "undefined") {
      setNear(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          setNear(true);
          observer.disconnect();
        }
      },
      { rootMargin: "200px" },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [near]);

  return (
    <div ref={box} className="aspect-video w-full overflow-hidden bg-zinc-900">
      {near && (
        <img
          src={thumbnailUrl(src)}
          alt=""
          width={320}
          height={180}
          decoding="async"
          draggable={false}
          className="size-full object-cover"
        />
      )}
    </div>
  );
}

export const LazyThumbnail = memo(LazyThumbnailComponent);
