// Addresses of the Fal services the page calls, fixed when the app is built
// (test builds point them at loopback fakes). Trailing slashes are dropped so
// callers can append paths.
function buildSetting(value: string | undefined, fallback: string): string {
  return (value || fallback).replace(/\/+$/, "");
}

/** The Fal request queue: `<base>/<endpoint id>`, `<base>/<app>/requests/<id>/…`. */
export const falQueueBase = buildSetting(
  import.meta.env.VITE_FAL_QUEUE_BASE,
  "https://queue.fal.run",
);

/** Fal file storage: `<base>/storage/upload/…`. */
export const falStorageBase = buildSetting(
  import.meta.env.VITE_FAL_STORAGE_BASE,
  "https://rest.alpha.fal.ai",
);

/** The Fal model registry: `<base>?q=…`. */
export const falRegistryBase = buildSetting(
  import.meta.env.VITE_FAL_REGISTRY_BASE,
  "https://api.fal.ai/v1/models",
);
