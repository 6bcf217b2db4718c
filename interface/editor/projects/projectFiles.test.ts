import { beforeEach, expect, it, vi } from "vitest";
import { fakeBridge } from "../../testing/fakeBridge";
import { projectFiles } from "./projectFiles";
import type { ProjectRecord } from "../types";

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
