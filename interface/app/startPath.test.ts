import { describe, expect, it } from "vitest";
import { START_PAGE_PATH, takeStartPageForHome } from "./startPath";

describe("the start page's path", () => {
  it.each([
    [`${START_PAGE_PATH}`, "/"],
    [`${START_PAGE_PATH}?tab=1#top`, "/?tab=1#top"],
    ["/canvas", "/canvas"],
    ["/", "/"],
    ["/index.html/canvas", "/index.html/canvas"],
  ])("%s is taken for %s, keeping the history entry's state", (path, expected) => {
    window.history.replaceState({ key: "k" }, "", path);
    const entries = window.history.length;
    takeStartPageForHome(window.location, window.history);
    expect(window.location.pathname + window.location.search + window.location.hash).toBe(expected);
    expect(window.history.state).toEqual({ key: "k" });
    expect(window.history.length).toBe(entries);
  });
});
