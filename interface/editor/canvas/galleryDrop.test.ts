import { describe, expect, test, vi } from "vitest";
import {
  GALLERY_DRAG_TYPE,
  galleryDropNodePatch,
  isVellarionFile,
  readGalleryDrop,
} from "./galleryDrop";
import { mimeTypeForPath } from "./mimeTypeForPath";

function dataTransfer(values: Record<string, string>): Pick<DataTransfer, "getData"> {
  return { getData: (type: string) => values[type] ?? "" };
}

const record = {
  id: "g1",
  filePath: "/home/u/Documents/Vellarion/Outputs/2026-01-02/a.png",
  prompt: "a cat",
  modelId: "fal-ai/x",
  workflowJson: null,
  mediaType: "image",
  createdAt: 1,
};
const json = JSON.stringify(record);

describe("readGalleryDrop", () => {
  test.each([
    ["its own data type", { [GALLERY_DRAG_TYPE]: json }, record],
    ["the prefixed text", { "text/plain": `vellarion-generation:${json}` }, record],
    [
      "its own type before the text",
      { [GALLERY_DRAG_TYPE]: json, "text/plain": "vellarion-generation:{}" },
      record,
    ],
    // A broken payload of the first type is not made up for by the second.
    [
      "broken JSON, without looking further",
      { [GALLERY_DRAG_TYPE]: "{", "text/plain": `vellarion-generation:${json}` },
      null,
    ],
    ["broken prefixed text", { "text/plain": "vellarion-generation:{" }, null],
    ["text without the prefix", { "text/plain": json }, null],
    ["nothing", {}, null],
    ["JSON that is no record", { [GALLERY_DRAG_TYPE]: "42" }, null],
    [
      "a record without a file path",
      { [GALLERY_DRAG_TYPE]: '{"id":"g1","mediaType":"image"}' },
      null,
    ],
  ])("%s", (_name, values, expected) => {
    expect(readGalleryDrop(dataTransfer(values))).toEqual(expected);
  });
});

describe("galleryDropNodePatch", () => {
  test("an image record becomes a finished media-upload node holding the file", () => {
    expect(galleryDropNodePatch(record)).toEqual({
      runState: "success",
      progress: 1,
      errorMessage: null,
      outputType: "image",
      fileName: "a.png",
      mimeType: "image/png",
      mediaUrl: record.filePath,
      replicateUrl: record.filePath,
    });
  });

  test.each([
    ["video", "C:\\Users\\u\\clip.MOV", "video", "clip.MOV", "video/quicktime"],
    ["video", "/o/clip", "video", "clip", "video/mp4"],
    ["audio", "/o/a/voice.flac", "audio", "voice.flac", "audio/flac"],
    ["unknown", "/o/thing.bin", "image", "thing.bin", "image/png"],
  ])("a %s record at %s", (mediaType, filePath, outputType, fileName, mimeType) => {
    expect(galleryDropNodePatch({ filePath, mediaType })).toMatchObject({
      outputType,
      fileName,
      mimeType,
    });
  });

  test("a text record is ignored", () => {
    expect(galleryDropNodePatch({ ...record, mediaType: "text" })).toBeNull();
  });
});

describe("mimeTypeForPath", () => {
  test.each([
    ["a.png", "image", "image/png"],
    ["a.JPG", "image", "image/jpeg"],
    ["a.jpeg", "image", "image/jpeg"],
    ["a.webp", "image", "image/webp"],
    ["a.gif", "image", "image/gif"],
    ["a.mp4", "video", "video/mp4"],
    ["a.mov", "video", "video/quicktime"],
    ["a.webm", "video", "video/webm"],
    ["a.mp3", "audio", "audio/mpeg"],
    ["a.wav", "audio", "audio/wav"],
    ["a.ogg", "audio", "audio/ogg"],
    ["a.flac", "audio", "audio/flac"],
    ["/x.y/no-extension", "video", "video/mp4"],
    ["a.tiff", "audio", "audio/mpeg"],
    ["a.tiff", "image", "image/png"],
    // The media kind does not override a known extension.
    ["a.png", "video", "image/png"],
  ])("%s as %s", (path, kind, mime) => {
    expect(mimeTypeForPath(path, kind)).toBe(mime);
  });
});

describe("isVellarionFile", () => {
  test("a path the media server serves is placed; one it refuses is not", async () => {
    const served = vi.fn(async () => {});
    expect(await isVellarionFile(record.filePath, served)).toBe(true);
    expect(served).toHaveBeenCalledWith(record.filePath);

    const refused = vi.fn(async () => {
      throw new Error(
        "Only files under Documents can be uploaded; cannot read /home/u/.ssh/id_ed25519",
      );
    });
    expect(await isVellarionFile("/home/u/.ssh/id_ed25519", refused)).toBe(false);
    expect(refused).toHaveBeenCalledWith("/home/u/.ssh/id_ed25519");
  });

  test.each(["https://v3.fal.media/files/a.png", "Documents/Vellarion/a.png", ""])(
    "%j is no local path and is refused without asking",
    async (path) => {
      const check = vi.fn(async () => {});
      expect(await isVellarionFile(path, check)).toBe(false);
      expect(check).not.toHaveBeenCalled();
    },
  );
});
