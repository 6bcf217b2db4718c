import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { mergeClassNames } from "../app/mergeClassNames";
import { Icon, type IconName } from "../app/ui/icons";
import { isModalLayerOpen } from "../app/ui/modal-layer";
import { GalleryDetails } from "./GalleryDetails";
import { fetchGalleryPage } from "./galleryFetch";
import { GalleryGrid } from "./GalleryGrid";
import { GalleryPanelOpen, GalleryPanelOpening, PANEL_SLIDE_MS } from "./galleryPanelOpen";
import {
  deleteGeneration,
  onGenerationComplete,
  openGenerationsDatabase,
  type GenerationRecord,
} from "./generationsTable";
import { revealInFileManager } from "./revealInFileManager";

export type GalleryPanelProps = {
  open: boolean;
  /** Called when the user closes the panel (its cross, or Escape in the grid). */
  onClose: () => void;
};

const FOCUS_DELAY_MS = 200;
// The history is opened once the page has settled, so that the first opening
// of the panel only asks for its page of records.
const OPEN_DATABASE_AFTER_MS = 1000;

const revealRecord = (record: GenerationRecord) => void revealInFileManager(record.filePath);

/**
 * The newest saved outputs, searchable, sliding in over the left of the
 * canvas. It stays mounted: its list and search text outlive a closing.
 */
export function GalleryPanel({ open, onClose }: GalleryPanelProps) {
  const [records, setRecords] = useState<GenerationRecord[]>([]);
  const [query, setQuery] = useState("");
  const [details, setDetails] = useState<GenerationRecord | null>(null);
  // The search text for fetches started outside the search box's handler.
  const queryRef = useRef(query);
  const searchRef = useRef<HTMLInputElement>(null);

  // Fetches may overlap; each one that finishes replaces the list.
  const fetchRecords = useCallback(async (text: string) => {
    try {
      const found = await fetchGalleryPage(text);
      console.log(`[gallery] Fetched ${found.length} records`, found.slice(0, 3));
      setRecords(found);
    } catch (error) {
      console.warn("[gallery] Failed to fetch generations:", error);
    }
  }, []);

  useEffect(() => {
    const timer = setTimeout(() => {
      openGenerationsDatabase().catch(() => {
        // said by the fetch that needs it
      });
    }, OPEN_DATABASE_AFTER_MS);
    return () => clearTimeout(timer);
  }, []);

  const [opening, setOpening] = useState(false);
  useEffect(() => {
    if (!open) return;
    setOpening(true);
    const timer = setTimeout(() => setOpening(false), PANEL_SLIDE_MS);
    return () => {
      clearTimeout(timer);
      setOpening(false);
    };
  }, [open]);

  useEffect(() => {
    if (!open) {
      setDetails(null);
      return;
    }
    void fetchRecords(queryRef.current);
    const timer = setTimeout(() => searchRef.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [open, fetchRecords]);

  useEffect(() => {
    if (!open) return;
    return onGenerationComplete(() => void fetchRecords(queryRef.current));
  }, [open, fetchRecords]);

  const showingDetails = details !== null;
  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      // An Escape that a layer above has taken (a card's menu, a dialog,
      // the image viewer, a player full screen) is not the panel's.
      if (event.defaultPrevented || isModalLayerOpen(document)) return;
      if (showingDetails) setDetails(null);
      else onClose();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [open, showingDetails, onClose]);

  const onSearch = (text: string) => {
    queryRef.current = text;
    setQuery(text);
    void fetchRecords(text);
  };

  // Only the history row goes; the file stays on disk.
  const deleteRecord = useCallback(async (record: GenerationRecord) => {
    try {
      await deleteGeneration(record.id);
    } catch (error) {
      console.warn("[gallery] Failed to delete generation:", error);
      return;
    }
    setRecords((list) => list.filter((entry) => entry.id !== record.id));
    setDetails((shown) => (shown?.id === record.id ? null : shown));
  }, []);
  const onDeleteRecord = useCallback(
    (record: GenerationRecord) => void deleteRecord(record),
    [deleteRecord],
  );

  return (
    <aside
      aria-label="Gallery"
      aria-hidden={!open}
      inert={!open}
      data-open={open}
      data-opening={opening || undefined}
      className={mergeClassNames(
        // Nothing is clipped to the rounded corners: only the scroll areas
        // reach the bottom ones, and their thumbs stop short of them
        // (`scrollbar-above-corner`). A scroll area under a rounded clip is
        // drawn through the compositor's rounded-clip shader on every frame,
        // which without a GPU doubled the cost of each frame of scrolling.
        "gallery-panel fixed top-3 bottom-3 left-20 z-50 flex w-[21.25rem] flex-col rounded-2xl",
        "border border-white/8 bg-zinc-900/95 shadow-2xl backdrop-blur-xl",
        "transition-all duration-300 ease-out",
        open
          ? "translate-x-0 opacity-100"
          : "pointer-events-none -translate-x-[23.75rem] opacity-0",
      )}
    >
      <header className="flex items-center gap-2 px-4 pt-4 pb-2">
        {details && (
          <HeaderButton icon="arrow-left" title="Back" onClick={() => setDetails(null)} />
        )}
        <h2 className="text-sm font-medium text-white">{details ? "Details" : "Gallery"}</h2>
        {!details && records.length > 0 && (
          <span data-testid="gallery-count" className="text-[0.6875rem] text-zinc-600 tabular-nums">
            {records.length}
          </span>
        )}
        <div className="flex-1" />
        <HeaderButton icon="x" title="Close" onClick={onClose} className="text-zinc-500" />
      </header>
      {details ? (
        <GalleryDetails record={details} onReveal={revealRecord} />
      ) : (
        <>
          <div className="px-4 pb-3">
            <div className="relative">
              <Icon
                name="search"
                className="pointer-events-none absolute top-1/2 left-2.5 size-3.5 -translate-y-1/2 text-zinc-600"
              />
              <input
                ref={searchRef}
                type="text"
                value={query}
                onChange={(event) => onSearch(event.target.value)}
                placeholder="Search by prompt or model…"
                className="h-8 w-full rounded-lg border border-white/5 bg-white/5 pr-3 pl-8 text-xs text-zinc-200 outline-none placeholder:text-zinc-600 focus:border-white/10 focus:bg-white/7"
              />
            </div>
          </div>
          <GalleryPanelOpen.Provider value={open}>
            <GalleryPanelOpening.Provider value={opening}>
              <GalleryGrid
                records={records}
                onClickRecord={setDetails}
                onDeleteRecord={onDeleteRecord}
                onRevealRecord={revealRecord}
              />
            </GalleryPanelOpening.Provider>
          </GalleryPanelOpen.Provider>
        </>
      )}
    </aside>
  );
}

type HeaderButtonProps = {
  icon: IconName;
  title: string;
  onClick: () => void;
  className?: string;
};

function HeaderButton({ icon, title, onClick, className }: HeaderButtonProps): ReactNode {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={onClick}
      className={mergeClassNames(
        "flex size-7 shrink-0 items-center justify-center rounded-md text-zinc-400 transition-colors hover:bg-white/7 hover:text-white",
        className,
      )}
    >
      <Icon name={icon} className="size-4" />
    </button>
  );
}
