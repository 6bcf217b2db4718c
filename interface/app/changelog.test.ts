import { afterEach, expect, it, vi } from "vitest";

afterEach(() => {
  vi.unstubAllEnvs();
  vi.resetModules();
});

it.each([
  [undefined, "0.2.0", "https://vellarion.app/changelog/v0.2.0"],
  [undefined, null, "https://vellarion.app/changelog"],
  [undefined, "", "https://vellarion.app/changelog"],
  ["http://127.0.0.1:4100/", "1.0.0-beta.1", "http://127.0.0.1:4100/changelog/v1.0.0-beta.1"],
  ["http://127.0.0.1:4100", undefined, "http://127.0.0.1:4100/changelog"],
])("site %s, version %j: %s", async (site, version, url) => {
  if (site) vi.stubEnv("VITE_CHANGELOG_SITE", site);
  const { changelogUrl } = await import("./changelog");
  expect(changelogUrl(version)).toBe(url);
});
