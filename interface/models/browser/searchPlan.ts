import type { FalModelEntry, FalModelSearchResponse } from "../fal/FalModelCatalogue";

/** One page of results, in the order the browser lists them. */
export type SearchBatch = {
  models: FalModelEntry[];
  nextCursor?: string;
  hasMore: boolean;
};

const PAGE_SIZE = 24;

/**
 * The categories one search asks: the chosen chip's alone, else the kind's,
 * else a single request without a category (undefined).
 */
export function categoriesToAsk(
  chip: string | undefined,
  kindCategories: readonly string[] | undefined,
): (string | undefined)[] {
  if (chip !== undefined) return [chip];
  if (kindCategories && kindCategories.length > 0) return [...kindCategories];
  return [undefined];
}

/** A page of 24 shared among the requests, rounded up. */
export function limitPerRequest(requests: number): number {
  return requests <= 1 ? PAGE_SIZE : Math.ceil(PAGE_SIZE / requests);
}

/**
 * The replies of one search, in category order: an endpoint listed by an
 * earlier category is dropped from later ones. The next cursor is the first
 * one given; more follow when a reply says so, or, saying nothing, gives a cursor.
 */
export function mergeReplies(replies: readonly FalModelSearchResponse[]): SearchBatch {
  const seen = new Set<string>();
  const models: FalModelEntry[] = [];
  for (const reply of replies) {
    for (const model of reply.models) {
      if (seen.has(model.endpoint_id)) continue;
      seen.add(model.endpoint_id);
      models.push(model);
    }
  }
  const nextCursor = replies.find((reply) => reply.next_cursor)?.next_cursor ?? undefined;
  const hasMore = replies.some((reply) =>
    reply.has_more === undefined ? Boolean(reply.next_cursor) : reply.has_more,
  );
  return { models, nextCursor, hasMore };
}
