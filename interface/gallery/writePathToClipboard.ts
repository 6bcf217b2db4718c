/** A file's path as text on the page's clipboard; a refusal changes nothing and is not reported. */
export function writePathToClipboard(path: string): void {
  void navigator.clipboard?.writeText(path).catch(() => {});
}
