import { beforeEach, describe, expect, it } from "vitest";
import {
  keepUnreadableCopy,
  MAX_UNREADABLE_CHARS,
  MAX_UNREADABLE_COPIES,
  unreadableCopies,
} from "./unreadableCopies";

/** A local storage that holds at most `quota` characters of keys and values. */
class SmallStorage implements Storage {
  private items = new Map<string, string>();
  constructor(private quota = Infinity) {}
  get length() {
    return this.items.size;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    const used = [...this.items].reduce(
      (sum, [k, v]) => sum + (k === key ? 0 : k.length + v.length),
      0,
    );
    if (used + key.length + value.length > this.quota) {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  clear() {
    this.items.clear();
  }
}

const NAME = "vellarion-projects";
const kept = (storage: Storage) =>
  unreadableCopies(storage, NAME).map(({ key, text }) => [key, text]);

describe("keepUnreadableCopy", () => {
  let storage: SmallStorage;
  beforeEach(() => {
    storage = new SmallStorage();
  });

  it("keeps a record that stays unreadable once, however often it is seen", () => {
    expect(keepUnreadableCopy(storage, NAME, "{broken", 100)).toEqual({
      key: `${NAME}:unreadable-100`,
      isNew: true,
    });
    for (const now of [200, 300, 400]) {
      expect(keepUnreadableCopy(storage, NAME, "{broken", now)).toEqual({
        key: `${NAME}:unreadable-100`,
        isNew: false,
      });
    }
    expect(kept(storage)).toEqual([[`${NAME}:unreadable-100`, "{broken"]]);
  });

  it("keeps the newest copies of distinct contents, dropping the oldest beyond the count", () => {
    for (let i = 1; i <= MAX_UNREADABLE_COPIES + 2; i += 1) {
      keepUnreadableCopy(storage, NAME, `{broken ${i}`, i * 10);
    }
    expect(kept(storage).map(([, text]) => text)).toEqual(
      Array.from({ length: MAX_UNREADABLE_COPIES }, (_, i) => `{broken ${i + 3}`),
    );
  });

  it("drops older copies beyond the size bound, but always keeps the new one", () => {
    const big = "x".repeat(MAX_UNREADABLE_CHARS / 2 + 1);
    keepUnreadableCopy(storage, NAME, "small", 1);
    keepUnreadableCopy(storage, NAME, big, 2);
    expect(kept(storage).map(([key]) => key)).toEqual([
      `${NAME}:unreadable-1`,
      `${NAME}:unreadable-2`,
    ]);
    keepUnreadableCopy(storage, NAME, `${big}y`, 3);
    expect(kept(storage).map(([key]) => key)).toEqual([`${NAME}:unreadable-3`]);
    const huge = "z".repeat(MAX_UNREADABLE_CHARS + 1);
    keepUnreadableCopy(storage, NAME, huge, 4);
    expect(kept(storage)).toEqual([[`${NAME}:unreadable-4`, huge]]);
  });

  it("makes room in a full storage by dropping older copies, and fails only when that is not enough", () => {
    storage = new SmallStorage(250);
    storage.setItem(NAME, "r".repeat(60));
    keepUnreadableCopy(storage, NAME, "a".repeat(40), 1);
    keepUnreadableCopy(storage, NAME, "b".repeat(40), 2);
    keepUnreadableCopy(storage, NAME, "c".repeat(40), 3);
    expect(kept(storage).map(([key]) => key)).toEqual([
      `${NAME}:unreadable-2`,
      `${NAME}:unreadable-3`,
    ]);
    expect(storage.getItem(NAME)).toBe("r".repeat(60));
    expect(() => keepUnreadableCopy(storage, NAME, "d".repeat(150), 4)).toThrow(DOMException);
  });

  it("leaves other records and other stores' copies alone, and never reuses a taken key", () => {
    storage.setItem("vellarion-settings:unreadable-5", "{other");
    storage.setItem(`${NAME}:unreadable-notes`, "not a copy of ours");
    keepUnreadableCopy(storage, NAME, "one", 5);
    keepUnreadableCopy(storage, NAME, "two", 5);
    expect(kept(storage)).toEqual([
      [`${NAME}:unreadable-5`, "one"],
      [`${NAME}:unreadable-6`, "two"],
    ]);
    expect(storage.getItem("vellarion-settings:unreadable-5")).toBe("{other");
    expect(storage.getItem(`${NAME}:unreadable-notes`)).toBe("not a copy of ours");
  });
});
