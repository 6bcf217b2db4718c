import { expect, test } from "vitest";
import { readGalleryDrop } from "../editor/canvas/galleryDrop";
import { galleryDragJson, writeGalleryDrag } from "./galleryDragPayload";
import type { GenerationRecord } from "./generationsTable";

// Built in another key order than the payload's, with an extra key.
const record = {
  createdAt: 1760000000000,
  mediaType: "image",
  extra: "not carried",
  workflowJson: "{}",
  modelId: "fal-ai/flux/dev",
  prompt: 'a "cat"',
  filePath: "/home/u/Documents/Vellarion/Outputs/2026-01-02/a.png",
  id: "g1",
} as GenerationRecord;

function recordingTransfer() {
  const values = new Map<string, string>();
  return {
    values,
    effectAllowed: "none" as DataTransfer["effectAllowed"],
    setData: (type: string, value: string) => void values.set(type, value),
    getData: (type: string) => values.get(type) ?? "",
  };
}

test("the payload is the record's JSON text, keys in their fixed order", () => {
  expect(galleryDragJson(record)).toBe(
    '{"id":"g1","filePath":"/home/u/Documents/Vellarion/Outputs/2026-01-02/a.png",' +
      '"prompt":"a \\"cat\\"","modelId":"fal-ai/flux/dev","workflowJson":"{}",' +
      '"mediaType":"image","createdAt":1760000000000}',
  );
});

test("a card's drag carries both types, allows a copy, and the canvas reads it back", () => {
  const transfer = recordingTransfer();
  writeGalleryDrag(transfer, record);
  const json = galleryDragJson(record);
  expect([...transfer.values]).toEqual([
    ["application/vellarion-generation", json],
    ["text/plain", `vellarion-generation:${json}`],
  ]);
  expect(transfer.effectAllowed).toBe("copy");

  const { extra: _extra, ...carried } = record as GenerationRecord & { extra: string };
  expect(readGalleryDrop(transfer)).toEqual(carried);
  // A reader that gets only the text form finds the same record.
  transfer.values.delete("application/vellarion-generation");
  expect(readGalleryDrop(transfer)).toEqual(carried);
});
