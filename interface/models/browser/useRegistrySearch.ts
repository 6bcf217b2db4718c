import { useCallback, useEffect, useRef, useState } from "react";
import { searchFalModels, type FalModelEntry } from "../fal/FalModelCatalogue";
import { categoriesToAsk, limitPerRequest, mergeReplies } from "./searchPlan";

/** How long typing must pause before the registry is asked. */
export const SEARCH_DEBOUNCE_MS = 400;

export type RegistrySearchInput = {
  falKey: string | null;
  query: string;
  /** The selected chip's category. */
  chip: string | undefined;
  /** The node kind's categories, when the browser has a kind. */
  kindCategories: readonly string[] | undefined;
};

export type RegistrySearch = {
  models: FalModelEntry[];
  loading: boolean;
  error: string | undefined;
  hasMore: boolean;
  /** A search has finished since the browser opened. */
  searched: boolean;
  loadMore: () => void;
};

/**
 * The registry search of an open model browser. Each change of the query,
 * the chip or the categories schedules a search (after a pause in typing,
 * or at once when the query is empty) and makes every earlier one stale:
 * a stale search's replies are ignored when they arrive. Unmounting (the
 * browser closing) makes them all stale.
 */
export function useRegistrySearch({
  falKey,
  query,
  chip,
  kindCategories,
}: RegistrySearchInput): RegistrySearch {
  const [models, setModels] = useState<FalModelEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | undefined>(undefined);
  const [nextCursor, setNextCursor] = useState<string | undefined>(undefined);
  const [hasMore, setHasMore] = useState(false);
  const [searched, setSearched] = useState(false);
  const generation = useRef(0);

  // A fresh search, or (appending) the next page of the same one.
  const search = useCallback(
    (append: boolean, cursor: string | undefined) => {
      if (!falKey) return;
      const mine = ++generation.current;
      setLoading(true);
      setError(undefined);
      if (!append) {
        setNextCursor(undefined);
        setHasMore(false);
      }
      const categories = categoriesToAsk(chip, kindCategories);
      const limit = limitPerRequest(categories.length);
      const trimmed = query.trim();
      Promise.all(
        categories.map((category) =>
          searchFalModels(falKey, {
            query: trimmed || undefined,
            category,
            cursor,
            limit,
          }),
        ),
      ).then(
        (replies) => {
          if (mine !== generation.current) return;
          const batch = mergeReplies(replies);
          setModels((listed) => (append ? [...listed, ...batch.models] : batch.models));
          setNextCursor(batch.nextCursor);
          setHasMore(batch.hasMore);
          setSearched(true);
          setLoading(false);
        },
        (failure: unknown) => {
          if (mine !== generation.current) return;
          setError(failure instanceof Error ? failure.message : "Search failed");
          setModels([]);
          setNextCursor(undefined);
          setHasMore(false);
          setLoading(false);
        },
      );
    },
    [falKey, query, chip, kindCategories],
  );

  // `search` changes with the query, the chip, the key and the categories
  // (a constant list per node kind).
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    if (query.trim() === "") search(false, undefined);
    else timer = setTimeout(() => search(false, undefined), SEARCH_DEBOUNCE_MS);
    return () => {
      clearTimeout(timer);
      generation.current += 1;
    };
  }, [search, query]);

  const loadMore = useCallback(() => search(true, nextCursor), [search, nextCursor]);

  return { models, loading, error, hasMore, searched, loadMore };
}
