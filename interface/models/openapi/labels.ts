/** Each blank-separated word with its first character in upper case. */
export function capitaliseWords(text: string): string {
  return text
    .split(" ")
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(" ");
}

/** "num_inference_steps" reads "Num Inference Steps". */
export function labelFromKey(key: string): string {
  return capitaliseWords(key.replaceAll("_", " "));
}

const MEDIA_SUFFIX = /(^|\s)(urls?|uris?|paths?)$/i;

/** "Image URL" and "Image Urls" read "Image"; a label that is only such a word stays. */
export function stripMediaSuffix(label: string): string {
  const stripped = label.trim().replace(MEDIA_SUFFIX, "").trim();
  return stripped === "" ? label : stripped;
}
