import { expect, it } from "vitest";
import { matchesSearch } from "./matchesSearch";

it.each([
  ["Portrait Study", "", true],
  ["Portrait Study", "   ", true],
  ["Portrait Study", "portrait", true],
  ["Portrait Study", "STUDY", true],
  ["Portrait Study", "trait s", true],
  ["Portrait Study", "landscape", false],
  // Blanks around the text take part in the match.
  ["Portrait Study", "portrait ", true],
  ["Portraits", "portrait ", false],
  ["Portrait Study", " study", true],
  ["Study", " study", false],
])("%j searched for %j matches: %s", (name, search, matches) => {
  expect(matchesSearch(name, search)).toBe(matches);
});
