import { afterEach, expect, it, vi } from "vitest";
import { greetingForHour } from "./greeting";

afterEach(() => {
  vi.useRealTimers();
});

it.each([
  [0, 30, "Good morning"],
  [11, 59, "Good morning"],
  [12, 0, "Good afternoon"],
  [16, 59, "Good afternoon"],
  [17, 0, "Good evening"],
  [23, 59, "Good evening"],
])("at %i:%i local time it says %s", (hour, minute, greeting) => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 5, 1, hour, minute));
  expect(greetingForHour()).toBe(greeting);
});
