import { describe, expect, it } from "vitest";
import {
  audioExtensions,
  extensionOfFileName,
  fileNameOfPath,
  mediaDialogFilters,
  mediaKindForExtension,
  mimeTypeForExtension,
  videoExtensions,
} from "./mediaFiles";

describe("a picked file's kind and media type", () => {
  it.each([
    ["holiday.MP4", "mp4", "video", "video/mp4"],
    ["clip.webm", "webm", "video", "video/webm"],
    ["a.mov", "mov", "video", "video/quicktime"],
    ["a.avi", "avi", "video", "video/x-msvideo"],
    ["a.mkv", "mkv", "video", "video/x-matroska"],
    ["a.m4v", "m4v", "video", "video/mp4"],
    ["song.ogg", "ogg", "audio", "audio/ogg"],
    ["a.mp3", "mp3", "audio", "audio/mpeg"],
    ["a.wav", "wav", "audio", "audio/wav"],
    ["a.flac", "flac", "audio", "audio/flac"],
    ["a.aac", "aac", "audio", "audio/aac"],
    ["a.m4a", "m4a", "audio", "audio/mp4"],
    ["a.wma", "wma", "audio", "audio/x-ms-wma"],
    ["scan.tiff", "tiff", "image", "image/tiff"],
    ["a.png", "png", "image", "image/png"],
    ["a.JPG", "jpg", "image", "image/jpeg"],
    ["a.jpeg", "jpeg", "image", "image/jpeg"],
    ["a.gif", "gif", "image", "image/gif"],
    ["a.webp", "webp", "image", "image/webp"],
    ["a.bmp", "bmp", "image", "image/bmp"],
    ["a.svg", "svg", "image", "image/svg+xml"],
    ["voice.opus", "opus", "image", "application/octet-stream"],
    ["archive.tar.gz", "gz", "image", "application/octet-stream"],
    // No dot: the whole name, lower-cased, is the extension.
    ["MP3", "mp3", "audio", "audio/mpeg"],
    ["README", "readme", "image", "application/octet-stream"],
  ])("%s: extension %s, %s, %s", (name, extension, kind, mime) => {
    expect(extensionOfFileName(name)).toBe(extension);
    expect(mediaKindForExtension(extension)).toBe(kind);
    expect(mimeTypeForExtension(extension)).toBe(mime);
  });

  it("lists six video and seven audio extensions", () => {
    expect(videoExtensions).toEqual(["mp4", "mov", "avi", "webm", "mkv", "m4v"]);
    expect(audioExtensions).toEqual(["mp3", "wav", "ogg", "flac", "aac", "m4a", "wma"]);
  });
});

describe("fileNameOfPath", () => {
  it.each([
    ["/home/u/Videos/holiday.MP4", "holiday.MP4"],
    ["C:\\media\\a.png", "a.png"],
    ["/mixed\\dir/b\\c.mp3", "c.mp3"],
    ["plain.png", "plain.png"],
  ])("%s is %s", (path, name) => {
    expect(fileNameOfPath(path)).toBe(name);
  });
});

it("offers the four filters in their order", () => {
  expect(mediaDialogFilters).toEqual([
    {
      name: "All Media",
      extensions: [
        "png",
        "jpg",
        "jpeg",
        "gif",
        "webp",
        "bmp",
        "tiff",
        "svg",
        "mp4",
        "mov",
        "avi",
        "webm",
        "mkv",
        "m4v",
        "mp3",
        "wav",
        "ogg",
        "flac",
        "aac",
        "m4a",
        "wma",
      ],
    },
    { name: "Images", extensions: ["png", "jpg", "jpeg", "gif", "webp", "bmp", "tiff", "svg"] },
    { name: "Videos", extensions: ["mp4", "mov", "avi", "webm", "mkv", "m4v"] },
    { name: "Audio", extensions: ["mp3", "wav", "ogg", "flac", "aac", "m4a", "wma"] },
  ]);
});
