import { describe, expect, it, vi } from "vitest";
import type { CopyMediaUploadRequest } from "../app/commands";
import type { NodeDataPatch } from "../editor/types";
import { importMedia, type MediaDescription } from "./importMedia";

const uploads = "/home/u/Documents/Vellarion/Uploads";
const noMedia: MediaDescription = { outputType: "image", fileName: "", mimeType: "" };
const earlierImage: MediaDescription = {
  outputType: "image",
  fileName: "cat.png",
  mimeType: "image/png",
};

// Runs one import against a fake dialog and a fake copy; gives every patch
// written to the node, in order, and the copy requests.
async function run(options: {
  picked: () => Promise<unknown>;
  copy?: (req: CopyMediaUploadRequest) => Promise<{ absolute_path: string }>;
  previous?: MediaDescription;
}) {
  const patches: NodeDataPatch[] = [];
  const copy = vi.fn(
    options.copy ??
      (async (req: CopyMediaUploadRequest) => ({
        absolute_path: `${uploads}/2026-03-09_14-05-07_${req.node_id}_1.${req.file_name.split(".").pop()}`,
      })),
  );
  await importMedia({
    nodeId: "MediaUploadNode-1",
    previous: options.previous ?? noMedia,
    openDialog: options.picked,
    copyIntoUploads: copy,
    updateNode: (id, patch) => {
      expect(id).toBe("MediaUploadNode-1");
      patches.push(patch);
    },
  });
  return { patches, copy };
}

describe("importing a file", () => {
  it("records the pick, copies it and then shows the copy", async () => {
    const { patches, copy } = await run({
      picked: async () => "/home/u/Videos/holiday.MP4",
    });
    expect(copy.mock.calls).toEqual([
      [
        {
          node_id: "MediaUploadNode-1",
          source_path: "/home/u/Videos/holiday.MP4",
          file_name: "holiday.MP4",
        },
      ],
    ]);
    const copied = `${uploads}/2026-03-09_14-05-07_MediaUploadNode-1_1.MP4`;
    expect(patches).toEqual([
      {
        runState: "running",
        progress: 0,
        errorMessage: null,
        outputType: "video",
        fileName: "holiday.MP4",
        mimeType: "video/mp4",
      },
      {
        runState: "success",
        progress: 1,
        errorMessage: null,
        mediaUrl: copied,
        replicateUrl: copied,
      },
    ]);
  });

  it("takes the file name after the last slash or backslash", async () => {
    const { patches, copy } = await run({ picked: async () => "C:\\media\\a.png" });
    expect(copy.mock.calls[0]![0].file_name).toBe("a.png");
    expect(patches[0]).toMatchObject({
      outputType: "image",
      fileName: "a.png",
      mimeType: "image/png",
    });
  });

  it.each([
    ["cancelled", null],
    ["several paths", ["/a.png", "/b.png"]],
    ["no text", 42],
  ])("a dialog that gives no single path (%s) changes nothing", async (_case, answer) => {
    const { patches, copy } = await run({ picked: async () => answer, previous: earlierImage });
    expect(patches).toEqual([]);
    expect(copy).not.toHaveBeenCalled();
  });
});

describe("a failed import", () => {
  it("stores the backend's text, keeps the earlier media and puts back its kind, name and type", async () => {
    const { patches } = await run({
      picked: async () => "/home/u/gone/clip.mp4",
      copy: () => Promise.reject("Source file not found"),
      previous: earlierImage,
    });
    expect(patches).toHaveLength(2);
    expect(patches[1]).toEqual({
      runState: "error",
      errorMessage: "Source file not found",
      outputType: "image",
      fileName: "cat.png",
      mimeType: "image/png",
    });
    // Nothing of the media itself is touched: the earlier file stays shown.
    expect(patches.some((patch) => "mediaUrl" in patch || "replicateUrl" in patch)).toBe(false);
  });

  it.each([
    ["an error object", new Error("Bridge closed"), "Bridge closed"],
    ["neither text nor error", { code: 5 }, "Failed to upload media"],
    ["nothing at all", undefined, "Failed to upload media"],
  ])("with %s records %s", async (_case, failure, message) => {
    const { patches } = await run({
      picked: async () => "/home/u/song.ogg",
      copy: () => Promise.reject(failure),
    });
    expect(patches[1]).toMatchObject({ runState: "error", errorMessage: message });
  });

  it("of the dialog itself records its failure and leaves the media description alone", async () => {
    const { patches, copy } = await run({
      picked: () => Promise.reject("Command plugin:dialog|open not allowed by ACL"),
      previous: earlierImage,
    });
    expect(copy).not.toHaveBeenCalled();
    expect(patches).toEqual([
      { runState: "error", errorMessage: "Command plugin:dialog|open not allowed by ACL" },
    ]);
  });

  it.each([
    ["no reply", null],
    ["a reply without absolute_path", {}],
    ["an empty path", { absolute_path: "" }],
    ["a path that is no text", { absolute_path: 7 }],
  ])("of a copy that answers with %s is a failure, not a success", async (_case, reply) => {
    const { patches } = await run({
      picked: async () => "/home/u/a.png",
      copy: async () => reply as unknown as { absolute_path: string },
      previous: earlierImage,
    });
    expect(patches).toHaveLength(2);
    expect(patches[1]).toEqual({
      runState: "error",
      errorMessage: "Failed to upload media",
      ...earlierImage,
    });
  });
});
