import { openExternalUrl } from "./openExternalUrl";

// The maker's web site holding the changelog pages; a build setting.
const changelogSite = (import.meta.env.VITE_CHANGELOG_SITE || "https://vellarion.app").replace(
  /\/+$/,
  "",
);

/** The changelog page of one version, or the general page without one. */
export function changelogUrl(version?: string | null): string {
  return version ? `${changelogSite}/changelog/v${version}` : `${changelogSite}/changelog`;
}

/** Opens a changelog page in the default browser. */
export function openChangelog(version?: string | null): Promise<void> {
  return openExternalUrl(changelogUrl(version));
}
