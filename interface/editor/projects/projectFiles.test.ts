import { beforeEach, expect, it, vi } from "vitest";
import { fakeBridge } from "../../testing/fakeBridge";
import { projectFiles } from "./projectFiles";
import type { ProjectRecord, WorkflowNode } from "../types";

vi.mock("../../app/invoke", () => ({ invoke: fakeBridge.invoke }));

const project: ProjectRecord = {
  id: "p1",
  name: "Plan",
  createdAt: 1,
  lastModified: 2,
  nodes: [],
  edges: [],
  viewport: { x: 0, y: 0, zoom: 1 },
};

beforeEach(() => fakeBridge.reset());

it.each<[string, () => Promise<unknown>, string, unknown, unknown]>([
  [
    "a project is written as the JSON text of its record and the store's version",
    () => projectFiles.write(project),
    "write_project",
    { req: { id: "p1", text: JSON.stringify({ state: project, version: 1 }) } },
    undefined,
  ],
  [
    "a project is removed by its id",
    () => projectFiles.remove("p1"),
    "delete_project",
    { req: { id: "p1" } },
    undefined,
  ],
  [
    "a project is removed with the other files found holding it",
    () => projectFiles.remove("p1", ["a.json", "b.json"]),
    "delete_project",
    { req: { id: "p1", files: ["a.json", "b.json"] } },
    undefined,
  ],
  [
    "the open project's id is written in the same form",
    () => projectFiles.writeActive(null),
    "write_active_project",
    { req: { text: '{"state":{"activeProjectId":null},"version":1}' } },
    undefined,
  ],
  [
    "a file set aside gives where it is kept",
    () => projectFiles.setAside("a.json"),
    "set_project_file_aside",
    { req: { file: "a.json" } },
    "/projects/a.json.unreadable-5",
  ],
  [
    "the folder is loaded with no argument",
    () => projectFiles.load(),
    "load_projects",
    {},
    { projects: [] },
  ],
  [
    "the folder is listed with no argument",
    () => projectFiles.list(),
    "list_projects",
    {},
    { projects: [{ file: "a.json", bytes: 2, summary: {} }] },
  ],
  [
    "records are read by their files' names",
    () => projectFiles.read(["a.json", "b.json"]),
    "read_projects",
    { req: { files: ["a.json", "b.json"] } },
    { projects: [], unreadable: [], gone: ["b.json"] },
  ],
])("%s", async (_case, call, command, args, result) => {
  fakeBridge.on(command, () =>
    command === "set_project_file_aside" ? { path: result } : (result ?? null),
  );
  expect(await call()).toEqual(result);
  expect(fakeBridge.calls).toEqual([{ cmd: command, args }]);
});

it("passes the backend's error text on", async () => {
  fakeBridge.on("write_project", () => {
    throw "Failed to save /p.json: No space left on device";
  });
  await expect(projectFiles.write(project)).rejects.toBe(
    "Failed to save /p.json: No space left on device",
  );
});

it("writes the halves of characters that text may hold as U+FFFD, and nothing else of it changed", async () => {
  fakeBridge.on("write_project", () => null);
  const text = (node: string): WorkflowNode => ({
    id: node,
    type: "TextNode",
    position: { x: 0, y: 0 },
    data: { kind: "TextNode", text: node },
  });
  const answers = [
    "Here is a smile \ud83d", // a reply cut inside an emoji
    "\ude00 and \ud83d\ud83d\ude00", // a low half alone, a high half before a whole character
    "whole: \ud83d\ude00, written out: \\ud83d \\\\ud83d",
    "",
  ];
  await projectFiles.write({ ...project, name: "Plan \udbff", nodes: answers.map(text) });
  const sent = (fakeBridge.calls[0]!.args as { req: { text: string } }).req.text;
  // Every \u escape of the text is one the backend takes: none names a surrogate.
  expect(sent.match(/(?<!\\)(?:\\\\)*\\u[dD][89a-fA-F]/g)).toBeNull();
  expect(JSON.parse(sent)).toEqual({
    state: {
      ...project,
      name: "Plan \ufffd",
      nodes: [
        "Here is a smile \ufffd",
        "\ufffd and \ufffd\ud83d\ude00",
        "whole: \ud83d\ude00, written out: \\ud83d \\\\ud83d",
        "",
      ].map(text),
    },
    version: 1,
  });
});
