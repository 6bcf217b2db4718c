import { describe, expect, it } from "vitest";
import { mergeClassNames, type ClassValue } from "./mergeClassNames";

describe("mergeClassNames", () => {
  const cases: Array<[string, ClassValue[], string]> = [
    [
      "joins strings, lists and true object keys",
      ["a", ["b", ["c"]], { d: true, e: false }],
      "a b c d",
    ],
    ["skips empty and false values", ["a", "", null, undefined, false, 0, "b"], "a b"],
    ["later background wins", ["bg-transparent", "bg-zinc-900"], "bg-zinc-900"],
    ["token colour beats token colour", ["text-text-body", "text-text-muted"], "text-text-muted"],
    ["palette colour beats token colour", ["text-text-body", "text-red-400"], "text-red-400"],
    ["font size keeps a token colour", ["text-text-muted", "text-xs"], "text-text-muted text-xs"],
    [
      "token colour keeps a font size",
      ["text-sm", "text-text-heading"],
      "text-sm text-text-heading",
    ],
    ["later font size wins", ["text-base", "text-xs"], "text-xs"],
    [
      "border token colours conflict",
      ["border-border", "border-border-hover"],
      "border-border-hover",
    ],
    ["border width keeps border colour", ["border", "border-border"], "border border-border"],
    ["opacity shades of a token conflict", ["bg-primary", "bg-primary/10"], "bg-primary/10"],
    ["surface tokens conflict", ["bg-surface-node", "bg-surface"], "bg-surface"],
    [
      "hover variants merge apart",
      ["bg-transparent hover:bg-border", "bg-zinc-800"],
      "hover:bg-border bg-zinc-800",
    ],
    [
      "same-variant hover colours conflict",
      ["hover:bg-border", "hover:bg-red-500"],
      "hover:bg-red-500",
    ],
    ["responsive size kept apart", ["text-base md:text-sm", "text-xs"], "md:text-sm text-xs"],
    ["size shorthand beats height", ["h-9", "size-6"], "size-6"],
    ["padding axis", ["px-4 py-2", "px-2"], "py-2 px-2"],
    ["radius", ["rounded-md", "rounded-full"], "rounded-full"],
    [
      "ring colour",
      ["focus-visible:ring-primary/50", "focus-visible:ring-red-500/50"],
      "focus-visible:ring-red-500/50",
    ],
    ["shadow", ["shadow-[0_0_15px_-3px_rgba(243,51,15,0.5)]", "shadow-none"], "shadow-none"],
    ["unrelated classes stay", ["nodrag", "nopan", "nowheel"], "nodrag nopan nowheel"],
  ];

  it.each(cases)("%s", (_name, inputs, expected) => {
    expect(mergeClassNames(...inputs)).toBe(expected);
  });
});
