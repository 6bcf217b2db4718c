import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useCallback, useEffect, useMemo, useRef } from "react";
import { useSettingsStore } from "../app/settingsStore";
import { effectiveUiScale } from "../app/uiScale";
import { GalleryCard } from "./GalleryCard";
import { galleryRows } from "./galleryRows";
import type { GenerationRecord } from "./generationsTable";

export type GalleryGridProps = {
  records: GenerationRecord[];
  onClickRecord: (record: GenerationRecord) => void;
  onDeleteRecord: (record: GenerationRecord) => void;
  onRevealRecord: (record: GenerationRecord) => void;
};

// Sizes in CSS pixels at an interface scale of 100 %; they grow with it.
const ROW_HEIGHT = 120;
const LIST_PADDING = 12;
const OVERSCAN_ROWS = 4;

/** The records in rows of three; only the rows near the visible area are drawn. */
function GalleryGridComponent({
  records,
  onClickRecord,
  onDeleteRecord,
  onRevealRecord,
}: GalleryGridProps) {
  const scale = effectiveUiScale(useSettingsStore((state) => state.uiScale));
  const rowHeight = ROW_HEIGHT * scale;
  const rows = useMemo(() => galleryRows(records), [records]);
  const scrollRef = useRef<HTMLDivElement>(null);

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    // Rows are all of one height and never measured.
    estimateSize: useCallback(() => rowHeight, [rowHeight]),
    overscan: OVERSCAN_ROWS,
    paddingStart: LIST_PADDING * scale,
    paddingEnd: LIST_PADDING * scale,
  });
  useEffect(() => virtualizer.measure(), [virtualizer, rowHeight]);

  if (records.length === 0) return <GalleryEmptyState />;

  return (
    <div
      ref={scrollRef}
      data-testid="gallery-scroll"
      className="custom-scrollbar scrollbar-above-corner min-h-0 flex-1 overflow-y-auto"
    >
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => (
          <div
            key={item.key}
            data-testid="gallery-row"
            className="absolute top-0 left-0 grid w-full grid-cols-3 gap-1.5 px-3"
            style={{ height: item.size, transform: `translateY(${item.start}px)` }}
          >
            {rows[item.index]!.map((record) => (
              <GalleryCard
                key={record.id}
                record={record}
                onClick={onClickRecord}
                onDelete={onDeleteRecord}
                onReveal={onRevealRecord}
              />
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}

export const GalleryGrid = memo(GalleryGridComponent);

function GalleryEmptyState() {
  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-3 px-8 text-center">
      <div className="flex size-12 items-center justify-center rounded-full bg-white/3">
        <svg
          viewBox="0 0 24 24"
          fill="none"
          stroke="currentColor"
          strokeWidth={1.5}
          strokeLinecap="round"
          strokeLinejoin="round"
          className="size-5 text-zinc-700"
          aria-hidden="true"
        >
          <rect x="3" y="3" width="18" height="18" rx="2" />
          <circle cx="8.5" cy="8.5" r="1.5" />
          <polyline points="21 15 16 10 5 21" />
        </svg>
      </div>
      <div>
        <p className="text-[0.8125rem] font-medium text-zinc-400">No generations yet</p>
        <p className="mt-1 text-[0.6875rem] text-zinc-600">
          Generated images, videos, and audio will appear here automatically.
        </p>
      </div>
    </div>
  );
}
