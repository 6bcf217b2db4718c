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

// Every test file, as text, to see what each one imports.
const tests = import.meta.glob<string>(
  "../{app,editor,models,nodes,media,gallery}/**/*.test.{ts,tsx}",
  {
    query: "?raw",
    import: "default",
    eager: true,
  },
);

// Glob keys are relative to this folder: "./x" here is "../app/x" seen from elsewhere.
const canonical = (path: string) => (path.startsWith("./") ? `../app/${path.slice(2)}` : path);
const sourceModules = new Set(
  Object.keys(sources).map((path) => canonical(path).replace(/\.tsx?$/, "")),
);

// The module a relative import names, without its extension; a folder names its index.
function importedModule(importer: string, specifier: string): string {
  const parts = canonical(importer).split("/").slice(0, -1);
  for (const part of specifier.split("/")) {
    if (part === "..") parts.pop();
    else if (part !== ".") parts.push(part);
  }
  const module = parts.join("/");
  return sourceModules.has(`${module}/index`) ? `${module}/index` : module;
}

// Static imports and re-exports, imports for their effect alone, and the
// lazy imports of the chunks.
function importsOf(path: string, text: string): string[] {
  const specifiers = [
    ...text.matchAll(/(?:from\s+|import\s*\(\s*|import\s+)["'](\.{1,2}\/[^"']*)["']/g),
  ];
  return specifiers.map((match) => importedModule(path, match[1]!));
}

it("test support lives in the testing folder: no source among the bundle's is used by tests alone", () => {
  const importedBy = (files: Record<string, string>) =>
    new Set(Object.entries(files).flatMap(([path, text]) => importsOf(path, text)));
  const byProduction = importedBy(sources);
  const byTests = importedBy(tests);
  const testOnlySources = [...sourceModules].filter(
    (module) => byTests.has(module) && !byProduction.has(module),
  );
  expect(testOnlySources).toEqual([]);
});
