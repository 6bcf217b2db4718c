import { memo, useContext, useRef, useState, type DragEvent, type MouseEvent } from "react";
import { mergeClassNames } from "../app/mergeClassNames";
import { Icon } from "../app/ui/icons";
import { toWebviewSrc, useMediaServerUrl } from "../media";
import { formatGalleryAge } from "./formatGalleryAge";
import { writeGalleryDrag } from "./galleryDragPayload";
import { GalleryCardMenu, type MenuPoint } from "./GalleryCardMenu";
import { GalleryPanelOpening } from "./galleryPanelOpen";
import type { GenerationRecord } from "./generationsTable";
import { writePathToClipboard } from "./writePathToClipboard";

export type GalleryCardProps = {
  record: GenerationRecord;
  onClick: (record: GenerationRecord) => void;
  onDelete: (record: GenerationRecord) => void;
  onReveal: (record: GenerationRecord) => void;
};

export function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** One saved output as a square card: a click opens its details, a drag takes it to the canvas. */
function GalleryCardComponent({ record, onClick, onDelete, onReveal }: GalleryCardProps) {
  const [menu, setMenu] = useState<MenuPoint | null>(null);
  // The hover-only parts are added when the pointer first enters the card and
  // kept from then on: a grid that opens or scrolls builds and lays out only
  // what it shows.
  const [hoverParts, setHoverParts] = useState(false);

  const openMenu = (event: MouseEvent) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY });
  };
  const onDragStart = (event: DragEvent) => writeGalleryDrag(event.dataTransfer, record);

  return (
    <>
      <div
        data-testid="gallery-card"
        data-record-id={record.id}
        draggable
        onDragStart={onDragStart}
        onClick={() => onClick(record)}
        onContextMenu={openMenu}
        onPointerEnter={() => setHoverParts(true)}
        className="group relative aspect-square cursor-pointer overflow-hidden rounded-lg border border-white/5 bg-zinc-900/50 transition-colors duration-200 hover:border-white/15"
      >
        <CardFace record={record} />
        {record.mediaType !== "image" && (
          <span className="absolute top-1.5 left-1.5 rounded-sm bg-black/60 px-1.5 py-0.5 text-[0.5625rem] font-medium text-white/70 uppercase backdrop-blur-sm">
            {record.mediaType}
          </span>
        )}
        {hoverParts && <CardHoverParts record={record} />}
      </div>
      {menu && (
        <GalleryCardMenu
          position={menu}
          onClose={() => setMenu(null)}
          onCopyPath={() => writePathToClipboard(record.filePath)}
          onReveal={() => onReveal(record)}
          onDelete={() => onDelete(record)}
        />
      )}
    </>
  );
}

// Shown while the pointer is over the card, invisible otherwise; added under
// the pointer, they come in from their hidden look as on every later hover.
function CardHoverParts({ record }: { record: GenerationRecord }) {
  return (
    <>
      <div className="pointer-events-none invisible absolute inset-0 bg-linear-to-t from-black/70 to-transparent opacity-0 transition-[opacity,visibility] duration-200 group-hover:visible group-hover:opacity-100 starting:opacity-0" />
      <div className="pointer-events-none invisible absolute inset-x-0 bottom-0 translate-y-1 p-2 opacity-0 transition-all duration-200 group-hover:visible group-hover:translate-y-0 group-hover:opacity-100 starting:translate-y-1 starting:opacity-0">
        {record.prompt !== "" && (
          <p className="line-clamp-2 text-[0.625rem] leading-tight text-white/80">
            {record.prompt}
          </p>
        )}
        <div className="mt-0.5 flex items-center gap-1 text-[0.5625rem] text-white/50">
          <Icon name="clock" className="size-2.5" />
          <span>{formatGalleryAge(record.createdAt)}</span>
        </div>
      </div>
    </>
  );
}

// Images that have loaded once in this page. A card drawn again for one of
// them (its row scrolled back into view, the list fetched anew) shows it at
// once: there is nothing to wait for, and each pulse and fade is a layer of
// its own that the compositor draws on every frame while it runs.
const loadedSources = new Set<string>();

/** An image card's face: waiting for its image, then showing it at once or fading it in. */
type ImageShown = "waiting" | "fade" | "at once";

function CardFace({ record }: { record: GenerationRecord }) {
  const src = toWebviewSrc(record.filePath);
  // An image arriving while the panel slides in shows at once (its stand-in
  // does not pulse meanwhile: app/styles.css); one still on its way once the
  // panel is open fades in when it comes.
  const opening = useContext(GalleryPanelOpening);
  const openingRef = useRef(opening);
  openingRef.current = opening;
  const [shown, setShown] = useState<ImageShown>(() =>
    loadedSources.has(src) ? "at once" : "waiting",
  );
  if (record.mediaType === "image") {
    return (
      <>
        {shown === "waiting" && <div className="absolute inset-0 animate-pulse bg-zinc-800/50" />}
        <img
          src={src}
          alt={record.prompt || "Generated image"}
          loading="lazy"
          draggable={false}
          onLoad={() => {
            loadedSources.add(src);
            setShown(openingRef.current ? "at once" : "fade");
          }}
          // A file gone from disk shows as a broken image rather than loading for ever.
          onError={() => setShown("at once")}
          className={mergeClassNames(
            "absolute inset-0 size-full object-cover",
            shown !== "at once" && "transition-opacity duration-300",
            shown === "waiting" ? "opacity-0" : "opacity-100",
          )}
        />
      </>
    );
  }
  if (record.mediaType === "video") return <VideoFace filePath={record.filePath} />;
  return (
    <div className="absolute inset-0 flex flex-col items-center justify-center gap-1.5 bg-zinc-900">
      <Icon name="sparkles" className="size-5 text-zinc-600" />
      <span className="text-[0.625rem] font-medium tracking-wider text-zinc-600 uppercase">
        {capitalised(record.mediaType)}
      </span>
    </div>
  );
}

/** Its first frame, from the media server: the web view's player cannot read the asset scheme. */
function VideoFace({ filePath }: { filePath: string }) {
  const src = useMediaServerUrl(filePath);
  return (
    <video
      src={src ?? undefined}
      muted
      playsInline
      preload="metadata"
      draggable={false}
      className="absolute inset-0 size-full object-cover"
    />
  );
}

/** Drawn again only when its own record or callbacks change. */
export const GalleryCard = memo(GalleryCardComponent);
