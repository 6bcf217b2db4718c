// Text from outside (a language model's answer cut inside an emoji, a paste)
// may hold half of a character: a UTF-16 surrogate without its other half.
// The page takes such text as it is, but it is not Unicode: the backend's
// JSON reader refuses it, and a workflow holding it could not be stored.

const PAIR_OR_HALF = /[\ud800-\udbff][\udc00-\udfff]|[\ud800-\udfff]/g;
const HALF = /[\ud800-\udfff]/;

/** `text` with each lone surrogate replaced by U+FFFD; everything else as it was. */
export function wellFormedText(text: string): string {
  if (!HALF.test(text)) return text;
  return text.replace(PAIR_OR_HALF, (units) => (units.length === 2 ? units : "\ufffd"));
}

// JSON.stringify writes a lone surrogate as an escape ("\ud83d") and a whole
// character as itself, so in its text every such escape is a lone half (one
// whose backslash is not itself escaped).
const ESCAPED_BACKSLASH_OR_HALF = /\\(?:\\|u[dD][89a-fA-F][0-9a-fA-F]{2})/g;

/**
 * JSON text as JSON.stringify writes it, with each lone surrogate made
 * U+FFFD: the text of a record as the backend can read it back. A text
 * without one costs a search, and is given back as it is.
 */
export function wellFormedJson(json: string): string {
  if (!json.includes("\\ud") && !json.includes("\\uD")) return json;
  return json.replace(ESCAPED_BACKSLASH_OR_HALF, (escape) =>
    escape === "\\\\" ? escape : "\\ufffd",
  );
}
