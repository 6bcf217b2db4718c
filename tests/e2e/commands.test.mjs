// The backend's commands through the bridge of the running app, against real
// files under a temporary HOME and loopback fakes of the outside services.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  symlinkSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp, makeHome, mediaServerPortFromOutput, projectFile, repoRoot } from "./harness.mjs";

// The test build sends Replicate requests to this loopback address.
const REPLICATE_PORT = 47613;
const REPLICATE_TOKEN = "r8_fake_token";
// A 2 x 1 PNG: one opaque red pixel, one opaque blue pixel.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQv8BD/kD/YURmXYAAAAASUVORK5CYII=",
  "base64",
);

let home;
let app;
let replicate;
let media;
let mediaPort;
let leftovers;
let lookalikes;

function startFakeReplicate() {
  const binary = path.join(repoRoot, "build/tests/fakes/fake_replicate_server");
  const child = spawn(binary, ["--port", String(REPLICATE_PORT)], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`fake Replicate server exited with ${code}`)));
    child.stdout.on("data", (d) => String(d).includes("listening") && resolve(child));
  });
}

before(async () => {
  replicate = await startFakeReplicate();
  media = createServer((req, res) => {
    if (req.url === "/out/cat.PNG?token=1") {
      res.writeHead(200, { "Content-Type": "image/png" });
      res.end(PNG);
    } else {
      res.writeHead(404);
      res.end("missing");
    }
  });
  await new Promise((r) => media.listen(0, "127.0.0.1", r));
  mediaPort = media.address().port;
  home = makeHome();
  // What a download, a copy and a workflow's save cut off by a kill in an
  // earlier run left, and files that only look alike.
  const day = path.join(home.documents, "Vellarion", "Outputs", "2026-01-02");
  mkdirSync(day, { recursive: true });
  const project = projectFile(home, "p1");
  mkdirSync(path.dirname(project), { recursive: true });
  leftovers = [
    path.join(day, ".20260102_101010_x.mp4.part-0123456789ab"),
    path.join(home.documents, "Vellarion", "Uploads", ".clip.MOV.part-abcdef012345"),
    path.join(path.dirname(project), `.${path.basename(project)}.part-0123456789ab`),
  ];
  lookalikes = [
    path.join(day, "clip.mp4.part-0123456789ab"),
    path.join(home.documents, ".notes.part-0123456789ab"),
  ];
  for (const file of [...leftovers, ...lookalikes]) {
    writeFileSync(file, "partial");
    utimesSync(file, new Date(Date.now() - 3600_000), new Date(Date.now() - 3600_000));
  }
  app = await launchApp(home);
});

after(async () => {
  await app?.quit();
  replicate?.kill();
  media?.close();
  home?.remove();
});

const json = (reply) => {
  assert.equal(reply.status, 200, reply.body);
  return JSON.parse(reply.body);
};

test("replicate_get_model passes the service's reply on with its key order", async () => {
  const model = json(
    await app.invoke("replicate_get_model", {
      req: { api_key: REPLICATE_TOKEN, owner: "vellarion-test", name: "image-model" },
    }),
  );
  assert.deepEqual(Object.keys(model).slice(0, 3), ["url", "owner", "name"]);
  assert.equal(model.latest_version.id, "v1-image");

  const refused = await app.invoke("replicate_get_model", {
    req: { api_key: "wrong", owner: "vellarion-test", name: "image-model" },
  });
  assert.equal(refused.status, 400);
  assert.match(refused.body, /^Replicate API error: 401 Unauthorized - /);
});

test("save_generation_result writes text and downloads media into the day folder", async () => {
  const text = json(
    await app.invoke("save_generation_result", {
      req: {
        output_url: "A poem about graphs",
        metadata: { prompt: "p", model_id: "m", workflow_snapshot: "{}", media_type: "text" },
      },
    }),
  );
  assert.deepEqual(Object.keys(text), ["generation_id", "file_path", "file_name"]);
  assert.match(text.file_name, /^\d{8}_\d{6}_[0-9a-f-]{36}\.txt$/);
  assert.equal(path.dirname(path.dirname(text.file_path)), path.join(home.documents, "Vellarion", "Outputs"));
  assert.equal(readFileSync(text.file_path, "utf8"), "A poem about graphs");

  const image = json(
    await app.invoke("save_generation_result", {
      req: {
        output_url: `http://127.0.0.1:${mediaPort}/out/cat.PNG?token=1`,
        metadata: ["p", "m", "{}", "image"],
      },
    }),
  );
  assert.match(image.file_name, /\.png$/);
  assert.deepEqual(readFileSync(image.file_path), PNG);

  const missing = await app.invoke("save_generation_result", {
    req: { output_url: `http://127.0.0.1:${mediaPort}/gone.png`, metadata: ["p", "m", "{}", "image"] },
  });
  assert.equal(missing.status, 400);
  assert.equal(missing.body, "Download failed with status: 404 Not Found");
});

test("copy_image_to_clipboard leaves the image on the clipboard for other programs", async () => {
  const file = path.join(home.documents, "Vellarion", "Uploads", "two.png");
  writeFileSync(file, PNG);
  assert.equal(json(await app.invoke("copy_image_to_clipboard", { filePath: file })), null);
  const pasted = spawnSync("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { timeout: 10000 });
  assert.equal(pasted.status, 0, String(pasted.stderr));
  assert.deepEqual(pasted.stdout.subarray(0, 8), PNG.subarray(0, 8));
  // Width and height from the IHDR chunk.
  assert.deepEqual([pasted.stdout.readUInt32BE(16), pasted.stdout.readUInt32BE(20)], [2, 1]);

  const notFound = await app.invoke("copy_image_to_clipboard", { filePath: "/no/such.png" });
  assert.equal(notFound.body, "File not found: /no/such.png");
});

test("media_upload_copy_from_path copies the picked file into Uploads", async () => {
  const source = path.join(home.home, "Clip.MOV");
  writeFileSync(source, "movie bytes");
  const reply = json(
    await app.invoke("media_upload_copy_from_path", {
      req: { node_id: "MediaUploadNode-1", source_path: source, file_name: "Clip.MOV" },
    }),
  );
  const uploads = path.join(home.documents, "Vellarion", "Uploads");
  assert.equal(path.dirname(reply.absolute_path), uploads);
  assert.match(path.basename(reply.absolute_path), /^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_MediaUploadNode-1_\d+\.MOV$/);
  assert.equal(readFileSync(reply.absolute_path, "utf8"), "movie bytes");
});

test("a download from a file: address reads nothing and writes nothing", async () => {
  const before = readdirSync(path.join(home.documents, "Vellarion", "Outputs"));
  const reply = await app.invoke("download_and_save_output", {
    req: { node_id: "n1", url: "file:///etc/hostname", extension: "txt" },
  });
  assert.equal(reply.status, 400);
  assert.match(reply.body, /^Failed to download: /);
  assert.deepEqual(readdirSync(path.join(home.documents, "Vellarion", "Outputs")), before);
  assert.ok(!existsSync(path.join(home.documents, "Vellarion", "Outputs", "n1.txt")));
});

test("a deeply nested argument fails only its own call; the app keeps answering", async () => {
  const deep = "[".repeat(200000) + "]".repeat(200000);
  const tooDeep = "arrays and objects nested deeper than 128 levels";
  const own = await app.invoke("save_generation_result", `{"req": {"output_url": "x", "metadata": ${deep}}}`);
  assert.deepEqual(
    [own.status, own.body],
    [400, `invalid args \`req\` for command \`save_generation_result\`: ${tooDeep}`],
  );
  const plugin = await app.invoke(
    "plugin:sql|select",
    `{"db": "sqlite:vellarion.db", "query": "SELECT ?1", "values": [${deep}]}`,
  );
  assert.deepEqual([plugin.status, plugin.body], [400, `invalid args for command \`select\`: ${tooDeep}`]);

  assert.equal(json(await app.invoke("get_media_server_port")), await mediaServerPortFromOutput(app));
  const saved = json(
    await app.invoke("save_generation_result", {
      req: { output_url: "still here", metadata: ["p", "m", "{}", "text"] },
    }),
  );
  assert.equal(readFileSync(saved.file_path, "utf8"), "still here");
});

test("part files that cut-off downloads, copies and workflow saves of earlier runs left are gone after the start", async () => {
  for (let attempt = 0; attempt < 50 && leftovers.some(existsSync); attempt++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepEqual(leftovers.filter(existsSync), []);
  assert.deepEqual(lookalikes.filter((file) => !existsSync(file)), []);
});

test("the save commands take an output folder inside Documents and refuse one outside, links resolved", async () => {
  const autostart = path.join(home.home, ".config", "autostart");
  mkdirSync(autostart, { recursive: true });
  symlinkSync(autostart, path.join(home.documents, "startup"));
  const url = `http://127.0.0.1:${mediaPort}/out/cat.PNG?token=1`;
  const refused = [path.join(home.home, "Desktop"), path.join(home.documents, "startup"), "~/.config/autostart"];
  for (const output_dir of refused) {
    const calls = [
      ["save_output_to_disk", { node_id: "n1", extension: "desktop", bytes_base64: "W0Rlc2t0b3Bd", output_dir }],
      ["download_and_save_output", { node_id: "n1", url, extension: "png", output_dir }],
      ["save_generation_result", { output_url: "text", metadata: ["p", "m", "{}", "text"], output_dir }],
    ];
    for (const [command, req] of calls) {
      const reply = await app.invoke(command, { req });
      assert.deepEqual(
        [reply.status, reply.body],
        [400, `Output folder must be inside the Documents folder: ${output_dir}`],
        `${command} ${output_dir}`,
      );
    }
  }
  assert.deepEqual(readdirSync(autostart), []);
  assert.ok(!existsSync(path.join(home.home, "Desktop")));

  const chosen = path.join(home.documents, "Chosen");
  const downloaded = json(
    await app.invoke("download_and_save_output", {
      req: { node_id: "n1", url, extension: "png", output_dir: chosen },
    }),
  );
  assert.equal(path.dirname(downloaded.absolute_path), chosen);
  assert.deepEqual(readFileSync(downloaded.absolute_path), PNG);
  const generated = json(
    await app.invoke("save_generation_result", {
      req: { output_url: "into the chosen folder", metadata: ["p", "m", "{}", "text"], output_dir: chosen },
    }),
  );
  assert.equal(path.dirname(path.dirname(generated.file_path)), chosen);
  assert.equal(readFileSync(generated.file_path, "utf8"), "into the chosen folder");
});
