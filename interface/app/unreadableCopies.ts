// Copies of stored records that a store could not use, kept under
// "<key>:unreadable-<ms>" so that the store's next save never silently
// replaces them. A record that stays unreadable is seen again at every
// start, so copies are kept once per content and within a bound.

/** At most this many copies of one record's unreadable versions are kept. */
export const MAX_UNREADABLE_COPIES = 3;
/** And older copies are kept only while all copies of the record hold at most this many characters. */
export const MAX_UNREADABLE_CHARS = 1_000_000;

type Copy = { key: string; time: number; text: string };

function copyPrefix(name: string): string {
  return `${name}:unreadable-`;
}

/** The copies of a record, oldest first. */
export function unreadableCopies(storage: Storage, name: string): Copy[] {
  const prefix = copyPrefix(name);
  const copies: Copy[] = [];
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key === null || !key.startsWith(prefix)) continue;
    const time = Number(key.slice(prefix.length));
    const text = storage.getItem(key);
    if (!Number.isSafeInteger(time) || text === null) continue;
    copies.push({ key, time, text });
  }
  return copies.sort((a, b) => a.time - b.time);
}

export type KeptCopy = { key: string; isNew: boolean };

/**
 * Keeps `text` as a copy of the record `name`, unless a copy with the same
 * text is kept already. Older copies are dropped, oldest first, to make room
 * when the storage is full, and beyond MAX_UNREADABLE_COPIES or
 * MAX_UNREADABLE_CHARS once the new copy is in. Throws when the text cannot
 * be kept at all.
 */
export function keepUnreadableCopy(
  storage: Storage,
  name: string,
  text: string,
  now: number,
): KeptCopy {
  const older = unreadableCopies(storage, name);
  const same = older.find((copy) => copy.text === text);
  if (same) return { key: same.key, isNew: false };

  let time = now;
  while (storage.getItem(`${copyPrefix(name)}${time}`) !== null) time += 1;
  const key = `${copyPrefix(name)}${time}`;

  for (;;) {
    try {
      storage.setItem(key, text);
      break;
    } catch (err) {
      const oldest = older.shift();
      if (!oldest) throw err;
      storage.removeItem(oldest.key);
    }
  }

  let chars = text.length + older.reduce((sum, copy) => sum + copy.text.length, 0);
  while (
    older.length > 0 &&
    (older.length + 1 > MAX_UNREADABLE_COPIES || chars > MAX_UNREADABLE_CHARS)
  ) {
    const oldest = older.shift()!;
    storage.removeItem(oldest.key);
    chars -= oldest.text.length;
  }
  return { key, isNew: true };
}
