import { describe, expect, it } from "vitest";

// Every source file the bundle may take in, with the style sheet, as text.
const sources = import.meta.glob<string>(
  ["../{app,editor,models,nodes,media,gallery}/**/*.{ts,tsx,css}", "!../**/*.test.{ts,tsx}"],
  { query: "?raw", import: "default", eager: true },
);

// `space-y-2`, `divide-y`, `divide-border` and the like style the children
// of their element by `:where(.space-y-2 > :not(:last-child))`. The web view
// tries such a rule on every element of the page, so that every element
// becomes one whose last child matters: adding anything after the page's
// root (a toaster, a dialog, a menu) then restyles the whole page, a third
// of a second with a thousand nodes drawn. Gaps and per-item borders
// (`gap-2`, `border-b last:border-b-0`) look the same and cost nothing.
const siblingCounting = /(?<![\w-])(?:[\w-]+:)*-?(?:space-[xy]-[\w.[\]]+|divide-[\w.[\]/-]+)/g;

describe("the interface's classes", () => {
  it("finds a sibling-counting class where one is written", () => {
    expect('<ul className="list-disc space-y-1 md:divide-y">'.match(siblingCounting)).toEqual([
      "space-y-1",
      "md:divide-y",
    ]);
    expect("gap-2 border-b last:border-b-0 divided-by".match(siblingCounting)).toBeNull();
  });

  it("use no class that styles children by their count", () => {
    expect(Object.keys(sources).length).toBeGreaterThan(50);
    const found = Object.entries(sources).flatMap(([file, text]) =>
      [...text.matchAll(siblingCounting)].map((match) => `${file}: ${match[0]}`),
    );
    expect(found).toEqual([]);
  });
});
