import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { formatRelativeTime } from "./formatRelativeTime";

// Mid-March, far from any daylight-saving change in the usual zones.
const NOW = new Date(2026, 2, 15, 12, 0, 0).getTime();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

it.each([
  [0, "Just now"],
  [59_999, "Just now"],
  [-5_000, "Just now"],
  [60_000, "1m ago"],
  [3_599_999, "59m ago"],
  [3_600_000, "1h ago"],
  [86_399_999, "23h ago"],
  [86_400_000, "Yesterday"],
  [172_799_999, "Yesterday"],
  [172_800_000, "2d ago"],
  [604_799_999, "6d ago"],
  [604_800_000, "1w ago"],
  [2_591_999_999, "4w ago"],
])("an age of %i ms reads %s", (age, text) => {
  expect(formatRelativeTime(NOW - age)).toBe(text);
});

it("gives the month and day, without year, from 30 days on", () => {
  expect(formatRelativeTime(NOW - 2_592_000_000)).toBe("Feb 13");
  expect(formatRelativeTime(new Date(2025, 0, 5, 9, 0).getTime())).toBe("Jan 5");
});

it("gives no text for a time that is not a number", () => {
  expect(formatRelativeTime(Number.NaN)).toBe("");
  expect(formatRelativeTime("soon" as unknown as number)).toBe("");
});
