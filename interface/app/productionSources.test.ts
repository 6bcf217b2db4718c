import { expect, it } from "vitest";

// Every source file the bundle may take in, as text: not the tests, not
// their support folder.
const sources = import.meta.glob<string>(
  ["../{app,editor,models,nodes,media,gallery}/**/*.{ts,tsx}", "!../**/*.test.{ts,tsx}"],
  { query: "?raw", import: "default", eager: true },
);

const testOnly = /from\s+["']([^"']*\/testing\/[^"']*|vitest|@testing-library\/[^"']*)["']/;

it("no production file imports test support, so none of it reaches the bundle", () => {
  expect(Object.keys(sources).length).toBeGreaterThan(50);
  const offenders = Object.entries(sources)
    .filter(([, text]) => testOnly.test(text))
    .map(([path]) => path);
  expect(offenders).toEqual([]);
});
