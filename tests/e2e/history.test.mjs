// The history's statements, exactly as the interface's table modules hold
// them, run through the SQL bridge of the real app against its real
// database file, which sqlite3 then reads.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp, makeHome, tableStatements } from "./harness.mjs";

const DB = "sqlite:vellarion.db";

const generations = tableStatements("generationsTable.ts");
const voices = tableStatements("voiceProfilesTable.ts");

let home;
let app;
let dbFile;

before(async () => {
  home = makeHome();
  app = await launchApp(home);
  dbFile = path.join(
    home.home,
    ".config",
    "app.vellarion.desktop",
    "vellarion.db",
  );
});

after(async () => {
  await app?.quit();
  home?.remove();
});

async function sql(cmd, query, values = []) {
  const reply = await app.invoke(`plugin:sql|${cmd}`, {
    db: DB,
    query,
    values,
  });
  assert.equal(reply.status, 200, `${query}: ${reply.body}`);
  return JSON.parse(reply.body);
}

const sqlite3 = (query) =>
  execFileSync("sqlite3", ["-json", dbFile, query], { encoding: "utf8" });

test("the generations statements create, fill, list, search and delete", async () => {
  assert.equal(Object.keys(generations).length, 6);
  assert.equal(
    JSON.parse((await app.invoke("plugin:sql|load", { db: DB })).body),
    DB,
  );
  for (let i = 0; i < 2; i++) {
    await sql("execute", generations.CREATE_GENERATIONS);
    await sql("execute", generations.CREATE_GENERATIONS_BY_TIME);
  }

  const rows = [
    [
      "g1",
      "/d/Vellarion/Outputs/a.png",
      "A Cat on a mat",
      "fal-ai/flux/dev",
      "{}",
      "image",
      1000,
    ],
    [
      "g2",
      "/d/Vellarion/Outputs/b.png",
      "100% real",
      "fal-ai/flux/schnell",
      "{}",
      "image",
      2000,
    ],
    [
      "g3",
      "/d/Vellarion/Outputs/c.mp4",
      "1000 real",
      "fal-ai/kling_video",
      "{}",
      "video",
      3000,
    ],
    [
      "g4",
      "/d/Vellarion/Outputs/d.mp3",
      "back\\slash",
      "fal-ai/klingxvideo",
      "{}",
      "audio",
      4000,
    ],
  ];
  for (const values of rows)
    await sql("execute", generations.INSERT_GENERATION, values);

  const listed = await sql("select", generations.LIST_GENERATIONS, [2, 1]);
  assert.deepEqual(
    listed.map((r) => r.id),
    ["g3", "g2"],
  );
  assert.deepEqual(Object.keys(listed[0]), [
    "id",
    "file_path",
    "prompt",
    "model_id",
    "workflow_json",
    "media_type",
    "created_at",
  ]);

  // The module escapes "\", "%" and "_" with "\" before it searches.
  const escaped = (text) => text.replace(/[\\%_]/g, "\\$&");
  const search = async (query) =>
    (
      await sql("select", generations.SEARCH_GENERATIONS, [
        escaped(query),
        100,
        0,
      ])
    ).map((r) => r.id);
  assert.deepEqual(await search("cat"), ["g1"]);
  assert.deepEqual(await search("%"), ["g2"]);
  assert.deepEqual(await search("kling_video"), ["g3"]);
  assert.deepEqual(await search("\\"), ["g4"]);
  assert.deepEqual(await search(""), ["g4", "g3", "g2", "g1"]);

  await sql("execute", generations.DELETE_GENERATION, ["g2"]);
  assert.deepEqual(
    JSON.parse(
      sqlite3("SELECT id, media_type, created_at FROM generations ORDER BY id"),
    ),
    [
      { id: "g1", media_type: "image", created_at: 1000 },
      { id: "g3", media_type: "video", created_at: 3000 },
      { id: "g4", media_type: "audio", created_at: 4000 },
    ],
  );
});

test("the voice statements create, fill, rename, list and delete", async () => {
  assert.equal(Object.keys(voices).length, 5);
  await app.invoke("plugin:sql|load", { db: DB });
  await sql("execute", voices.CREATE_VOICE_PROFILES);
  await sql("execute", voices.INSERT_VOICE_PROFILE, [
    "v1",
    "Narrator",
    "voice-a",
    null,
    10,
  ]);
  await sql("execute", voices.INSERT_VOICE_PROFILE, [
    "v2",
    "Calm",
    "voice-b",
    "/d/p.mp3",
    20,
  ]);
  await sql("execute", voices.RENAME_VOICE_PROFILE, ["Storyteller", "v1"]);
  await sql("execute", voices.DELETE_VOICE_PROFILE, ["missing"]);
  assert.deepEqual(await sql("select", voices.LIST_VOICE_PROFILES), [
    {
      id: "v2",
      name: "Calm",
      voice_id: "voice-b",
      preview_url: "/d/p.mp3",
      created_at: 20,
    },
    {
      id: "v1",
      name: "Storyteller",
      voice_id: "voice-a",
      preview_url: null,
      created_at: 10,
    },
  ]);
  await sql("execute", voices.DELETE_VOICE_PROFILE, ["v2"]);
  assert.deepEqual(JSON.parse(sqlite3("SELECT id, name FROM voice_profiles")), [
    { id: "v1", name: "Storyteller" },
  ]);
  assert.match(
    sqlite3(".schema voice_profiles"),
    /preview_url TEXT, created_at INTEGER NOT NULL/,
  );
});
