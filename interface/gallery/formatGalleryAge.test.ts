import { describe, expect, test } from "vitest";
import { formatGalleryAge } from "./formatGalleryAge";

const now = Date.UTC(2026, 4, 20, 12, 0, 0);
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

describe("formatGalleryAge", () => {
  test.each([
    ["in the future", -5 * MINUTE, "just now"],
    ["0 s", 0, "just now"],
    ["59.999 s", 60 * SECOND - 1, "just now"],
    ["60 s", 60 * SECOND, "1m ago"],
    ["59 min 59 s", HOUR - SECOND, "59m ago"],
    ["60 min", HOUR, "1h ago"],
    ["23 h 59 min", DAY - MINUTE, "23h ago"],
    ["24 h", DAY, "1d ago"],
    ["6 d 23 h", 7 * DAY - HOUR, "6d ago"],
  ])("%s ago reads %s", (_name, age, text) => {
    expect(formatGalleryAge(now - age, now)).toBe(text);
  });

  test("from 7 days on, the locale's short date of the record", () => {
    const createdAt = now - 7 * DAY;
    const text = formatGalleryAge(createdAt, now);
    expect(text).toBe(new Date(createdAt).toLocaleDateString());
    expect(text).not.toMatch(/ago$/);
  });

  test("without a given time it measures from the clock", () => {
    expect(formatGalleryAge(Date.now() - 2 * HOUR)).toBe("2h ago");
  });
});
