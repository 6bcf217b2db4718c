/**
 * "<prefix>-<time>", with the time moved on by a millisecond while the id is
 * taken: two elements made in the same millisecond (a duplicated pair of
 * parallel edges, a held shortcut key) must not share an id.
 */
export function uniqueTimedId(prefix: string, now: number, taken: ReadonlySet<string>): string {
  let time = now;
  while (taken.has(`${prefix}-${time}`)) time += 1;
  return `${prefix}-${time}`;
}

const base36 = "0123456789abcdefghijklmnopqrstuvwxyz";

/** Four random base-36 characters. */
export function randomBase36Suffix(random: () => number = Math.random): string {
  let text = "";
  for (let i = 0; i < 4; i += 1) text += base36[Math.floor(random() * 36) % 36];
  return text;
}

export function idsOf(items: readonly { id: string }[]): Set<string> {
  return new Set(items.map((item) => item.id));
}
