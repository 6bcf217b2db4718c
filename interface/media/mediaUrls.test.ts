import { describe, expect, it } from "vitest";
import { mediaServerUrlForPath, mediaSrc, pathFromFileUrl, toWebviewSrc } from "./mediaUrls";

describe("toWebviewSrc and mediaSrc", () => {
  it.each([
    ["https://fal.media/files/a.png", "https://fal.media/files/a.png"],
    ["http://127.0.0.1:4000/x", "http://127.0.0.1:4000/x"],
    ["data:image/png;base64,AAAA", "data:image/png;base64,AAAA"],
    ["blob:vellarion://localhost/1234", "blob:vellarion://localhost/1234"],
    ["asset://localhost/%2Fa.png", "asset://localhost/%2Fa.png"],
    ["/Users/ana/a.png", "asset://localhost/%2FUsers%2Fana%2Fa.png"],
    ["/home/u/My Clip #1.png", "asset://localhost/%2Fhome%2Fu%2FMy%20Clip%20%231.png"],
    // The schemes are compared case-sensitively: these are taken as paths.
    ["HTTPS://fal.media/a.png", "asset://localhost/HTTPS%3A%2F%2Ffal.media%2Fa.png"],
    ["Data:x", "asset://localhost/Data%3Ax"],
    ["file:///home/u/a.png", "asset://localhost/file%3A%2F%2F%2Fhome%2Fu%2Fa.png"],
  ])("%s gives %s", (value, expected) => {
    expect(toWebviewSrc(value)).toBe(expected);
    expect(mediaSrc(value)).toBe(expected);
  });
});

describe("pathFromFileUrl", () => {
  it.each([
    ["file:///Users/ana/My%20Clip.mp4", "/Users/ana/My Clip.mp4"],
    ["file:///a/%E2%82%AC.mp3", "/a/€.mp3"],
    // Not decodable: the rest as it is.
    ["file:///a/100%.mp3", "/a/100%.mp3"],
    ["/a/My%20Clip.mp4", "/a/My%20Clip.mp4"],
    ["FILE:///a.mp4", "FILE:///a.mp4"],
  ])("%s is %s", (value, expected) => {
    expect(pathFromFileUrl(value)).toBe(expected);
  });
});

it("a media-server URL encodes the whole path as one component", () => {
  expect(mediaServerUrlForPath(4711, "/Users/ana/My Clip.mp4")).toBe(
    "http://127.0.0.1:4711/%2FUsers%2Fana%2FMy%20Clip.mp4",
  );
});
