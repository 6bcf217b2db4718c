// The updater through the bridge of the running app: the check against a
// loopback release feed, the install with its progress channel, the refusal
// of archives that are tampered, wrongly signed or cut off, and the restart
// into the new executable. The app runs from a copy in an "installed" folder
// of its own, which the install replaces.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  realpathSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { binary, launchApp, makeHome, processesOf } from "./harness.mjs";
import { FEED_PATH, FEED_PORT, packRelease, sign, signingTool } from "./releases.mjs";

let home;
let work;
let installedDir;
let installed;
let originalHash;
let feedServer;
let feed = {};
const archives = new Map(); // path → { bytes, mode: "length" | "chunked" | "cut" }
let app;

const sha256 = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A release archive whose `vellarion` is a script that notes its start in
// `marker`, then runs the real build with the same arguments.
function makeRelease(name, marker) {
  const stage = path.join(work, `stage-${name}`);
  mkdirSync(stage);
  const real = realpathSync(binary);
  writeFileSync(
    path.join(stage, "vellarion"),
    `#!/bin/sh\necho "$$" >> '${marker}'\nexec '${real}' "$@"\n`,
    { mode: 0o755 },
  );
  return packRelease(stage, path.join(work, `${name}.tar.gz`));
}

function publish({ version, notes, archivePath, signature }) {
  feed = {
    version,
    notes,
    pub_date: "2026-12-01T00:00:00Z",
    platforms: {
      "linux-x86_64": {
        url: `http://127.0.0.1:${FEED_PORT}${archivePath}`,
        signature,
      },
    },
  };
}

// Calls download_and_install from the page with a channel registered the
// way interface/app/channel.ts does; answers the reply and the messages that
// had arrived by the time the reply did.
function installFromPage(args) {
  return app.driver.executeAsyncScript(
    `const [args, done] = arguments;
     const channel = 4000000000;
     const events = [];
     (window.__vellarionChannels ??= {})[channel] = (message) => events.push(message);
     fetch("/ipc/" + encodeURIComponent("plugin:updater|download_and_install"), {
       method: "POST",
       body: JSON.stringify({ ...args, onEvent: channel }),
     }).then(async (res) => {
       const body = await res.text();
       done({ status: res.status, body, events: [...events] });
     }, (err) => done({ status: -1, body: String(err), events }));`,
    args,
  );
}

async function check() {
  const reply = await app.invoke("plugin:updater|check");
  assert.equal(reply.status, 200, reply.body);
  return JSON.parse(reply.body);
}

function expectInstalledUntouched() {
  assert.equal(sha256(installed), originalHash);
  assert.deepEqual(readdirSync(installedDir), ["vellarion"]);
}

before(async () => {
  home = makeHome();
  work = mkdtempSync(path.join(tmpdir(), "vellarion-update-"));
  installedDir = path.join(work, "installed");
  mkdirSync(installedDir);
  installed = path.join(installedDir, "vellarion");
  copyFileSync(binary, installed);
  chmodSync(installed, 0o755);
  originalHash = sha256(installed);

  feedServer = createServer((req, res) => {
    if (req.url === FEED_PATH) {
      res.writeHead(200, { "Content-Type": "application/json" });
      return res.end(JSON.stringify(feed));
    }
    const archive = archives.get(req.url);
    if (!archive) {
      res.writeHead(404);
      return res.end();
    }
    if (archive.mode === "chunked") {
      res.writeHead(200, { "Content-Type": "application/gzip" });
      res.write(archive.bytes.subarray(0, 10));
      return res.end(archive.bytes.subarray(10));
    }
    res.writeHead(200, {
      "Content-Type": "application/gzip",
      "Content-Length": archive.bytes.length,
    });
    if (archive.mode === "cut") {
      res.write(archive.bytes.subarray(0, archive.bytes.length >> 1));
      return res.socket.end();
    }
    res.end(archive.bytes);
  });
  await new Promise((resolve, reject) => {
    feedServer.once("error", reject);
    feedServer.listen(FEED_PORT, "127.0.0.1", resolve);
  });
  app = await launchApp(home, { binary: installed });
});

after(async () => {
  for (const pid of [...processesOf(installed), ...processesOf(realpathSync(binary))]) {
    try {
      process.kill(pid, "SIGTERM");
    } catch {
      // already gone
    }
  }
  await Promise.race([app?.quit(), sleep(10000)]);
  feedServer?.close();
  home?.remove();
  if (work) rmSync(work, { recursive: true, force: true });
});

test("check answers null unless the feed offers a newer version", async () => {
  const archive = makeRelease("same", path.join(work, "unused"));
  for (const version of ["0.1.3", "0.1.2", "0.1.3-rc.1", "0.1.3+build.7"]) {
    publish({ version, archivePath: "/same.tar.gz", signature: sign(archive) });
    assert.equal(await check(), null, version);
  }
  publish({
    version: "0.1.4",
    notes: "Faster canvas\nFixes",
    archivePath: "/same.tar.gz",
    signature: sign(archive),
  });
  const update = await check();
  assert.equal(typeof update.id, "number");
  assert.deepEqual(
    { ...update, id: 0 },
    {
      id: 0,
      version: "0.1.4",
      currentVersion: "0.1.3",
      date: "2026-12-01T00:00:00Z",
      body: "Faster canvas\nFixes",
    },
  );
});

test("a tampered, wrongly signed or cut-off archive installs nothing", async () => {
  const marker = path.join(work, "never-started");
  const archive = makeRelease("bad", marker);
  const bytes = readFileSync(archive);
  const tampered = Buffer.from(bytes);
  tampered[tampered.length >> 1] ^= 0x01;
  const otherKey = path.join(work, "other-key");
  execFileSync(signingTool, ["keygen", otherKey]);

  const cases = [
    ["tampered", { bytes: tampered, mode: "length" }, sign(archive), "fails the signature check"],
    [
      "wrong-key",
      { bytes, mode: "length" },
      sign(archive, path.join(otherKey, "minisign.key")),
      "another key",
    ],
    ["truncated", { bytes, mode: "cut" }, sign(archive), "cannot download"],
  ];
  for (const [name, served, signature, message] of cases) {
    archives.set(`/${name}.tar.gz`, served);
    publish({ version: "0.2.0", archivePath: `/${name}.tar.gz`, signature });
    const update = await check();
    const reply = await installFromPage({ id: update.id });
    assert.equal(reply.status, 400, name);
    assert.match(reply.body, /^Update failed: /, name);
    assert.ok(reply.body.includes(message), `${name}: ${reply.body}`);
    expectInstalledUntouched();
  }
  const unknown = await installFromPage({ id: 999999 });
  assert.equal(unknown.status, 400);
  assert.match(unknown.body, /no update with id 999999 was offered/);
  assert.equal(existsSync(marker), false);
});

test("download_and_install reports progress, replaces the executable, and restart starts the new one", async () => {
  const marker = path.join(work, "started");
  const archive = makeRelease("good", marker);
  const bytes = readFileSync(archive);
  const pids = processesOf(installed);
  assert.equal(pids.length, 1, `one app process runs from ${installed}`);

  // Without a length from the server, "Started" carries none.
  const cases = [
    ["/good.tar.gz", "length", { contentLength: bytes.length }],
    ["/good-chunked.tar.gz", "chunked", {}],
  ];
  for (const [archivePath, mode, started] of cases) {
    archives.set(archivePath, { bytes, mode });
    publish({ version: "0.2.0", archivePath, signature: sign(archive) });
    const update = await check();
    const reply = await installFromPage({ id: update.id });
    assert.equal(reply.status, 200, reply.body);
    assert.equal(reply.body, "null");

    const names = reply.events.map((e) => e.event);
    assert.equal(names[0], "Started", mode);
    assert.deepEqual(reply.events[0].data, started, mode);
    assert.equal(names.at(-1), "Finished", mode);
    assert.ok(
      names.slice(1, -1).every((n) => n === "Progress"),
      mode,
    );
    const received = reply.events.slice(1, -1).reduce((sum, e) => sum + e.data.chunkLength, 0);
    assert.equal(received, bytes.length, mode);

    assert.equal(
      readFileSync(installed, "utf8"),
      readFileSync(path.join(work, "stage-good", "vellarion"), "utf8"),
    );
    assert.deepEqual(readdirSync(installedDir), ["vellarion"]);
  }

  // The restart answers nothing when it works: the process is replaced, and
  // the driver may not even hear back from this script.
  await app.driver
    .executeScript(
      `fetch("/ipc/" + encodeURIComponent("plugin:process|restart"), { method: "POST", body: "{}" });`,
    )
    .catch(() => {});
  for (let attempt = 0; attempt < 300 && !existsSync(marker); attempt++) await sleep(100);
  assert.ok(existsSync(marker), "the new executable was started");
  assert.deepEqual(readFileSync(marker, "utf8").trim().split("\n").map(Number), pids);
  // The script ran the real build in the same process.
  for (
    let attempt = 0;
    attempt < 100 && readlinkSync(`/proc/${pids[0]}/exe`) !== realpathSync(binary);
    attempt++
  ) {
    await sleep(100);
  }
  assert.equal(readlinkSync(`/proc/${pids[0]}/exe`), realpathSync(binary));
});
