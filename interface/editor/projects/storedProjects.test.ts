import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { listedSummary } from "../../testing/fakeProjectFolder";
import { checkStoredProjectFile, checkStoredProjectSummary } from "./storedProjects";

const node = { id: "n", data: {}, position: { x: 0, y: 0 } };
const state = {
  id: "p",
  name: "Plan",
  createdAt: 10,
  lastModified: 20,
  nodes: [node, node],
  edges: [],
  viewport: { x: 0, y: 0, zoom: 1 },
};

beforeEach(() => vi.spyOn(Date, "now").mockReturnValue(9999));
afterEach(() => vi.restoreAllMocks());

// The first page is drawn from what each file says of its workflow; the
// record read behind it must be judged the same way.
it.each<[string, Record<string, unknown>]>([
  ["a record of the current version", { state, version: 1 }],
  [
    "one of version 0 without its creation time",
    { state: { ...state, createdAt: undefined }, version: 0 },
  ],
  ["one without a version", { state }],
  ["one without times", { state: { ...state, createdAt: "x", lastModified: null }, version: 1 }],
  ["one with only its creation time", { state: { ...state, lastModified: "x" }, version: 1 }],
  ["one with nodes to drop", { state: { ...state, nodes: [node, { id: 5 }] }, version: 1 }],
  ["one of a newer version", { state, version: 2 }],
  ["one of a newer version without an id", { state: { ...state, id: 7 }, version: 3 }],
  ["one of a version that is no number", { state, version: "1" }],
  ["one of a version that is an object", { state, version: { major: 1 } }],
  ["one of a negative version", { state, version: -1 }],
  ["one without a state", { version: 1 }],
  ["one whose state is a list", { state: [state], version: 1 }],
  ["one without an id", { state: { ...state, id: undefined }, version: 1 }],
  ["one whose name is no text", { state: { ...state, name: { text: "Plan" } }, version: 1 }],
  ["one whose nodes are no list", { state: { ...state, nodes: { a: node } }, version: 1 }],
  ["one without edges", { state: { ...state, edges: undefined }, version: 1 }],
])("judges %s from its summary as from its record", (_case, file) => {
  const parsed = JSON.parse(JSON.stringify(file)) as Record<string, unknown>;
  const fromRecord = checkStoredProjectFile(parsed);
  const fromSummary = checkStoredProjectSummary(listedSummary(parsed));
  expect(fromSummary.kind).toBe(fromRecord.kind);
  if (fromRecord.kind === "reject" && fromSummary.kind === "reject") {
    // A version that is an object or a list is said as its kind.
    const version = typeof parsed.version === "object" ? "{}" : JSON.stringify(parsed.version);
    expect(fromSummary.reason).toBe(
      fromRecord.reason.replace(/^unknown version .*/, `unknown version ${version}`),
    );
  }
  if (fromRecord.kind === "newer" && fromSummary.kind === "newer") {
    expect(fromSummary.id).toBe(fromRecord.id);
  }
  if (fromRecord.kind === "accept" && fromSummary.kind === "accept") {
    const { record } = fromRecord;
    expect(fromSummary.summary).toEqual({
      id: record.id,
      name: record.name,
      createdAt: Number.isFinite(record.createdAt) ? record.createdAt : record.lastModified,
      lastModified: record.lastModified,
      // The summary counts what the file lists; dropped nodes go once it is read.
      nodeCount: (parsed.state as { nodes: unknown[] }).nodes.length,
    });
  }
});
