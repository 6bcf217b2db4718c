import { beforeEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({
  calls: [] as [string, Record<string, unknown>][],
  rows: [] as unknown[],
  failLoad: null as string | null,
}));

vi.mock("../app/invoke", () => ({
  invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
    bridge.calls.push([cmd, args]);
    if (cmd === "plugin:sql|load") {
      if (bridge.failLoad) throw bridge.failLoad;
      return args.db;
    }
    if (cmd === "plugin:sql|execute") return [1, 1];
    if (cmd === "plugin:sql|select") return bridge.rows;
    throw `Command ${cmd} not found`;
  }),
}));

import * as table from "./generationsTable";

const row = {
  id: "5d0f3c1e-8a7b-4c2d-9e1f-0a1b2c3d4e5f",
  file_path: "/home/me/Documents/Vellarion/Outputs/2024-05-01/20240501_101112_a.png",
  prompt: "a red fox",
  model_id: "fal-ai/flux/dev",
  workflow_json: "{}",
  media_type: "image",
  created_at: 1714558272123,
};
const record = {
  id: row.id,
  filePath: row.file_path,
  prompt: row.prompt,
  modelId: row.model_id,
  workflowJson: row.workflow_json,
  mediaType: row.media_type,
  createdAt: row.created_at,
};

async function freshTable() {
  vi.resetModules();
  return import("./generationsTable");
}

beforeEach(() => {
  bridge.calls.length = 0;
  bridge.rows = [];
  bridge.failLoad = null;
});

describe("the generations table", () => {
  it("loads the database once, creates the table and its index, then runs each statement with its values", async () => {
    const t = await freshTable();
    bridge.rows = [row];
    await t.insertGeneration(record);
    expect(await t.listGenerations()).toEqual([record]);
    await t.listGenerations(60, 120);
    await t.deleteGeneration(row.id);
    const db = "sqlite:vellarion.db";
    expect(bridge.calls).toEqual([
      ["plugin:sql|load", { db }],
      ["plugin:sql|execute", { db, query: t.CREATE_GENERATIONS, values: [] }],
      ["plugin:sql|execute", { db, query: t.CREATE_GENERATIONS_BY_TIME, values: [] }],
      ["plugin:sql|execute", { db, query: t.INSERT_GENERATION, values: Object.values(row) }],
      ["plugin:sql|select", { db, query: t.LIST_GENERATIONS, values: [100, 0] }],
      ["plugin:sql|select", { db, query: t.LIST_GENERATIONS, values: [60, 120] }],
      ["plugin:sql|execute", { db, query: t.DELETE_GENERATION, values: [row.id] }],
    ]);
  });

  it("searches with the query's wildcards escaped, so they match themselves", async () => {
    await table.searchGenerations("100%_off\\", 10, 20);
    const [, args] = bridge.calls.at(-1) ?? [];
    expect(args).toMatchObject({
      query: table.SEARCH_GENERATIONS,
      values: ["100\\%\\_off\\\\", 10, 20],
    });
    expect(table.SEARCH_GENERATIONS).toContain("ESCAPE '\\'");
    await table.searchGenerations("cat");
    expect(bridge.calls.at(-1)?.[1].values).toEqual(["cat", 100, 0]);
  });

  it("keeps a failed load: every later call fails the same way", async () => {
    const t = await freshTable();
    bridge.failLoad = "invalid database name";
    await expect(t.listGenerations()).rejects.toBe("invalid database name");
    bridge.failLoad = null;
    await expect(t.insertGeneration(record)).rejects.toBe("invalid database name");
    expect(bridge.calls.filter(([cmd]) => cmd === "plugin:sql|load")).toHaveLength(1);
  });

  it("calls each generation-complete listener once, in the order added, until removed", () => {
    const heard: string[] = [];
    const first = () => heard.push("first");
    const removeFirst = table.onGenerationComplete(first);
    table.onGenerationComplete(first);
    const removeSecond = table.onGenerationComplete(() => heard.push("second"));
    table.emitGenerationComplete();
    removeFirst();
    table.emitGenerationComplete();
    removeSecond();
    table.emitGenerationComplete();
    expect(heard).toEqual(["first", "second", "second"]);
  });
});
