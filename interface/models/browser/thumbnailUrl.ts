/**
 * The image host's 320-pixel, quality-60 rendition of a thumbnail. A URL
 * that already asks for a width, or that does not parse, is used as it is.
 */
export function thumbnailUrl(src: string): string {
  let url: URL;
  try {
    url = new URL(src);
  } catch {
    return src;
  }
  if (url.searchParams.has("width")) return src;
  url.searchParams.append("width", "320");
  url.searchParams.set("quality", "60");
  return url.toString();
}
