// The SQL bridge through the running app: the generations table the way the
// interface uses it, in a real database file under a temporary HOME.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp, makeHome } from "./harness.mjs";

const DB = "sqlite:vellarion.db";
const CREATE_GENERATIONS =
  "CREATE TABLE IF NOT EXISTS generations ( id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', created_at INTEGER NOT NULL )";
const INSERT_GENERATION =
  "INSERT INTO generations (id, file_path, prompt, model_id, workflow_json, media_type, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
const LIST_GENERATIONS =
  "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations ORDER BY created_at DESC LIMIT ?1 OFFSET ?2";

let home;
let app;

before(async () => {
  home = makeHome();
  app = await launchApp(home);
});

after(async () => {
  await app?.quit();
  home?.remove();
});

const json = (reply) => {
  assert.equal(reply.status, 200, reply.body);
  assert.match(reply.type, /^application\/json/);
  return JSON.parse(reply.body);
};

test("a generation row goes in and comes back from vellarion.db in the config folder", async () => {
  assert.equal(json(await app.invoke("plugin:sql|load", { db: DB })), DB);
  assert.ok(existsSync(path.join(home.home, ".config", "app.vellarion.desktop", "vellarion.db")));

  assert.deepEqual(
    json(await app.invoke("plugin:sql|execute", { db: DB, query: CREATE_GENERATIONS, values: [] })),
    [0, 0],
  );
  const filePath = path.join(
    home.documents,
    "Vellarion",
    "Outputs",
    "2024-05-01",
    "20240501_101112_a.png",
  );
  const values = [
    "5d0f3c1e-8a7b-4c2d-9e1f-0a1b2c3d4e5f",
    filePath,
    "a red fox",
    "fal-ai/flux/dev",
    "{}",
    "image",
    1714558272123,
  ];
  assert.deepEqual(
    json(await app.invoke("plugin:sql|execute", { db: DB, query: INSERT_GENERATION, values })),
    [1, 1],
  );

  const rows = json(
    await app.invoke("plugin:sql|select", { db: DB, query: LIST_GENERATIONS, values: [100, 0] }),
  );
  assert.equal(rows.length, 1);
  assert.deepEqual(Object.keys(rows[0]), [
    "id",
    "file_path",
    "prompt",
    "model_id",
    "workflow_json",
    "media_type",
    "created_at",
  ]);
  assert.deepEqual(Object.values(rows[0]), values);

  // Integers beyond a double's exact range reach the page's text unchanged.
  const exact = await app.invoke(
    "plugin:sql|select",
    `{"db":"${DB}","query":"SELECT ?1 AS v","values":[9007199254740993]}`,
  );
  assert.equal(exact.body, '[{"v":9007199254740993}]');
});

test("failures reach the page as plain text", async () => {
  const cases = [
    [
      "plugin:sql|select",
      { db: DB, query: "SELECT * FROM voice_profile", values: [] },
      "error returned from database: (code: 1) no such table: voice_profile",
    ],
    [
      "plugin:sql|execute",
      { db: "sqlite:other.db", query: "SELECT 1", values: [] },
      "database sqlite:other.db not loaded",
    ],
    [
      "plugin:sql|load",
      { db: "sqlite:../escape.db" },
      'invalid database name "sqlite:../escape.db": the file must lie in the application\'s configuration folder',
    ],
  ];
  await app.invoke("plugin:sql|load", { db: DB });
  for (const [cmd, args, message] of cases) {
    const reply = await app.invoke(cmd, args);
    assert.equal(reply.status, 400, `${cmd}: ${reply.body}`);
    assert.match(reply.type, /^text\/plain/);
    assert.equal(reply.body, message);
  }
  assert.equal(existsSync(path.join(home.home, ".config", "escape.db")), false);
});
