import type { OpenApiInput } from "./extractOpenApiIo";
import { ownMember } from "./schemaObject";

const UNRANKED = 999;

/**
 * The input keys in display order: by their place in the order list when
 * there is one, else by `x-order`; keys without a rank go last, and equal
 * ranks keep the document's order.
 */
export function orderInputKeys(input: OpenApiInput): string[] {
  const { properties, orderKeys } = input;
  const rank = (key: string): number => {
    if (orderKeys) {
      const index = orderKeys.indexOf(key);
      return index === -1 ? UNRANKED : index;
    }
    const order = ownMember(properties[key], "x-order");
    return typeof order === "number" ? order : UNRANKED;
  };
  return Object.keys(properties)
    .map((key, index) => ({ key, index, rank: rank(key) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map(({ key }) => key);
}
