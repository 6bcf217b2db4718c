import { useCallback, useEffect, useRef, useState } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { useSettingsStore } from "../../app/settingsStore";
import { Button } from "../../app/ui/button";
import { Dialog, DialogContent, DialogTitle } from "../../app/ui/dialog";
import { Icon } from "../../app/ui/icons";
import { fetchFalModelConfig, type FalModelEntry } from "../fal/FalModelCatalogue";
import { lookupModelConfig } from "../lookupModelConfig";
import type { ProviderModelRef } from "../modelRef";
import {
  chipsFor,
  falBrowseConfig,
  falBrowseDefaults,
  type FalCategoryChip,
  type FalNodeType,
} from "./falBrowseConfig";
import { ModelCard } from "./ModelCard";
import { useRegistrySearch } from "./useRegistrySearch";

const SEARCH_FOCUS_DELAY_MS = 100;

export type FalModelBrowserDialogProps = {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The picked model: a Fal reference without a version. */
  onSelect: (model: ProviderModelRef) => void;
  /** The node kind the browser looks for; without one it looks through every category. */
  nodeType?: FalNodeType;
};

/** Searches the Fal model registry and picks a model. */
export function FalModelBrowserDialog({
  open,
  onOpenChange,
  onSelect,
  nodeType,
}: FalModelBrowserDialogProps) {
  const falKey = useSettingsStore((s) => s.falApiKey);
  const texts = nodeType ? falBrowseConfig[nodeType] : falBrowseDefaults;
  const close = useCallback(() => onOpenChange(false), [onOpenChange]);
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        showCloseButton={false}
        overlayClassName="bg-black/60 backdrop-blur-sm"
        className={mergeClassNames(
          "top-20 right-20 bottom-20 left-20 flex w-auto max-w-none translate-x-0 translate-y-0 flex-col gap-0 sm:max-w-none",
          "overflow-hidden rounded-xl border border-zinc-800 bg-surface-node p-0",
        )}
        // The search field takes the focus a moment after opening.
        onOpenAutoFocus={(event) => event.preventDefault()}
      >
        <DialogTitle className="sr-only">{texts.title}</DialogTitle>
        {/* Mounted on each opening: the browser starts afresh every time. */}
        {falKey ? (
          <BrowserBody
            falKey={falKey}
            nodeType={nodeType}
            placeholder={texts.placeholder}
            onSelect={onSelect}
            close={close}
          />
        ) : (
          <NoKey close={close} />
        )}
      </DialogContent>
    </Dialog>
  );
}

function NoKey({ close }: { close: () => void }) {
  return (
    <div className="relative flex flex-1 flex-col items-center justify-center gap-3 p-8 text-center">
      <Button variant="ghost" size="icon-sm" className="absolute top-3 right-3" onClick={close}>
        <Icon name="x" />
        <span className="sr-only">Close</span>
      </Button>
      <Icon name="package" className="size-10 text-zinc-600" />
      <p className="m-0 max-w-sm text-sm text-zinc-400">
        Set your Fal API key in Settings to browse models.
      </p>
    </div>
  );
}

type BrowserBodyProps = {
  falKey: string;
  nodeType: FalNodeType | undefined;
  placeholder: string;
  onSelect: (model: ProviderModelRef) => void;
  close: () => void;
};

function BrowserBody({ falKey, nodeType, placeholder, onSelect, close }: BrowserBodyProps) {
  const [query, setQuery] = useState("");
  const [chip, setChip] = useState<string | undefined>(undefined);
  const [picking, setPicking] = useState<string | undefined>(undefined);
  const searchField = useRef<HTMLInputElement>(null);
  const chips = chipsFor(nodeType);
  const search = useRegistrySearch({
    falKey,
    query,
    chip,
    kindCategories: nodeType && falBrowseConfig[nodeType].categories,
  });

  useEffect(() => {
    const timer = setTimeout(() => searchField.current?.focus(), SEARCH_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  const toggleChip = (category: string) =>
    setChip((selected) => (selected === category ? undefined : category));

  const pick = useCallback(
    async (model: FalModelEntry) => {
      const ref: ProviderModelRef = { provider: "fal", id: model.endpoint_id };
      if (!lookupModelConfig(ref)) {
        setPicking(model.endpoint_id);
        try {
          await fetchFalModelConfig(falKey, model.endpoint_id);
        } catch (error) {
          // The node's schema hook tries again.
          console.warn("Failed to fetch Fal model schema:", error);
        }
        setPicking(undefined);
      }
      onSelect(ref);
      close();
    },
    [falKey, onSelect, close],
  );

  return (
    <>
      <div className="flex items-center gap-2 border-b border-zinc-800 px-4 py-3">
        <div className="relative flex-1">
          <Icon
            name="search"
            className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-zinc-500"
          />
          <input
            ref={searchField}
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            placeholder={placeholder}
            aria-label={placeholder}
            className="h-10 w-full rounded-md border border-zinc-800 bg-zinc-950 pr-3 pl-9 text-sm text-white outline-none placeholder:text-zinc-500 focus:border-zinc-600"
          />
        </div>
        <Button variant="ghost" size="icon" onClick={close} aria-label="Close">
          <Icon name="x" />
        </Button>
      </div>
      {chips.length > 0 && <ChipRow chips={chips} selected={chip} onToggle={toggleChip} />}
      <div className="min-h-0 flex-1 overflow-y-auto p-4">
        <Results search={search} picking={picking} onPick={pick} />
      </div>
    </>
  );
}

function ChipRow({
  chips,
  selected,
  onToggle,
}: {
  chips: readonly FalCategoryChip[];
  selected: string | undefined;
  onToggle: (category: string) => void;
}) {
  return (
    <div className="flex gap-2 overflow-x-auto border-b border-zinc-800 px-4 py-2">
      {chips.map(({ label, category }) => (
        <button
          key={category}
          type="button"
          aria-pressed={selected === category}
          onClick={() => onToggle(category)}
          className={mergeClassNames(
            "shrink-0 rounded-full border px-3 py-1 text-xs whitespace-nowrap transition-colors",
            selected === category
              ? "border-zinc-600 bg-white/10 text-white"
              : "border-zinc-800 bg-transparent text-zinc-500 hover:text-zinc-300",
          )}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

function Results({
  search,
  picking,
  onPick,
}: {
  search: ReturnType<typeof useRegistrySearch>;
  picking: string | undefined;
  onPick: (model: FalModelEntry) => void;
}) {
  const { models, loading, error, searched, hasMore, loadMore } = search;
  if (loading && models.length === 0) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-3 text-sm text-zinc-400">
        <Icon name="loader-circle" className="size-6 animate-spin" />
        Loading models…
      </div>
    );
  }
  if (error) return <p className="m-0 text-sm text-red-400">{error}</p>;
  if (searched && models.length === 0) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-2 text-center">
        <Icon name="package" className="size-8 text-zinc-600" />
        <p className="m-0 text-sm text-zinc-300">No models found</p>
        <p className="m-0 text-xs text-zinc-500">Try a different search term</p>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
        {models.map((model, index) => (
          <ModelCard
            key={`${index}:${model.endpoint_id}`}
            model={model}
            onPick={onPick}
            disabled={picking !== undefined}
            loading={picking === model.endpoint_id}
          />
        ))}
      </div>
      {hasMore && !loading && (
        <Button variant="ghost" className="self-center" onClick={loadMore}>
          Load more
        </Button>
      )}
    </div>
  );
}
