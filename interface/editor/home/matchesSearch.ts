/**
 * Whether a workflow name matches the search box. A blank search matches
 * everything; otherwise the text is compared as typed (blanks included),
 * ignoring case.
 */
export function matchesSearch(name: string, search: string): boolean {
  if (search.trim() === "") return true;
  return name.toLowerCase().includes(search.toLowerCase());
}
