import { expect, it } from "vitest";
import { wellFormedJson, wellFormedText } from "./wellFormedText";

it.each([
  ["a high half at the end", "smile \ud83d", "smile \ufffd"],
  ["a low half at the start", "\ude00 smile", "\ufffd smile"],
  ["two high halves before a low one", "\ud83d\ud83d\ude00", "\ufffd\ud83d\ude00"],
  ["a low half after a whole character", "\ud83d\ude00\ude00", "\ud83d\ude00\ufffd"],
  ["whole characters only", "a \ud83d\ude00 é", "a \ud83d\ude00 é"],
  ["nothing", "", ""],
])("wellFormedText with %s", (_case, text, expected) => {
  expect(wellFormedText(text)).toBe(expected);
  // The JSON text of the same comes out as the JSON text of the result.
  expect(JSON.parse(wellFormedJson(JSON.stringify({ text })))).toEqual({ text: expected });
});

it("leaves escaped backslashes and texts that only look like escapes as they are", () => {
  const json = JSON.stringify({ a: "\\ud83d", b: "\\\\ud83d", c: "\\\ud83d", d: "\u0001" });
  expect(JSON.parse(wellFormedJson(json))).toEqual({
    a: "\\ud83d",
    b: "\\\\ud83d",
    c: "\\\ufffd",
    d: "\u0001",
  });
});
