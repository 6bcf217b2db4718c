/** The words of a text: its pieces between runs of white space. */
export function countWords(text: string | null | undefined): number {
  if (!text) return 0;
  return text
    .trim()
    .split(/\s+/)
    .filter((piece) => piece !== "").length;
}

/** "<n> words" in the locale's number format, for one word too. */
export function formatWordCount(count: number): string {
  return `${count.toLocaleString()} words`;
}
