// The file, opener and window plugins through the bridge of the running app,
// within the permission tables and scopes, under a temporary HOME.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { launchApp, makeHome, startFileManager, stopFileManager } from "./harness.mjs";

let home;
let app;
let recorded;

// The desktop's default application for https links and for folders: a
// script that writes down every URL it is started with. GIO reads these files
// at start.
function installUrlRecorder(env) {
  const bin = path.join(env.HOME, "bin");
  mkdirSync(bin, { recursive: true });
  const log = path.join(env.HOME, "opened-urls.txt");
  const script = path.join(bin, "record-url");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  const applications = path.join(env.XDG_DATA_HOME, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    path.join(applications, "vellarion-test-recorder.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=URL recorder",
      `Exec=${script} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;",
      "",
    ].join("\n"),
  );
  mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(
    path.join(env.XDG_CONFIG_HOME, "mimeapps.list"),
    [
      "[Default Applications]",
      "x-scheme-handler/http=vellarion-test-recorder.desktop",
      "x-scheme-handler/https=vellarion-test-recorder.desktop",
      "inode/directory=vellarion-test-recorder.desktop",
      "",
    ].join("\n"),
  );
  return log;
}

async function recordedUrls() {
  for (let attempt = 0; attempt < 100 && !existsSync(recorded); attempt++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  return existsSync(recorded) ? readFileSync(recorded, "utf8").split("\n").filter(Boolean) : [];
}

// Every byte value, then a stretch that is not text at all.
const CONTENT = Buffer.concat([
  Buffer.from(Array.from({ length: 256 }, (_, i) => i)),
  Buffer.alloc(70000, 0xfe),
]);

before(async () => {
  home = makeHome();
  recorded = installUrlRecorder(home.env);
  writeFileSync(path.join(home.documents, "Vellarion", "Uploads", "clip.bin"), CONTENT);
  writeFileSync(path.join(home.documents, ".hidden-notes"), "dot file");
  mkdirSync(path.join(home.home, "Desktop"), { recursive: true });
  writeFileSync(path.join(home.home, "Desktop", "private.txt"), "not for the page");
  app = await launchApp(home);
});

after(async () => {
  await app?.quit();
  home?.remove();
});

test("read_file answers the exact bytes of a file under Documents, hidden names included", async () => {
  const cases = [
    [path.join(home.documents, "Vellarion", "Uploads", "clip.bin"), CONTENT],
    [path.join(home.documents, ".hidden-notes"), Buffer.from("dot file")],
  ];
  for (const [file, bytes] of cases) {
    const reply = await app.invokeBytes("plugin:fs|read_file", { path: file, options: {} });
    assert.equal(reply.status, 200, file);
    assert.equal(reply.type, "application/octet-stream", file);
    assert.ok(Buffer.from(reply.base64, "base64").equals(bytes), file);
  }
});

test("read_file refuses paths outside Documents and reports missing files", async () => {
  const desktop = path.join(home.home, "Desktop", "private.txt");
  const missing = path.join(home.documents, "Vellarion", "Uploads", "gone.png");
  const cases = [
    [desktop, `forbidden path: ${desktop}`],
    [
      `${home.documents}/../Desktop/private.txt`,
      `forbidden path: ${home.documents}/../Desktop/private.txt`,
    ],
    ["Documents/.hidden-notes", "forbidden path: Documents/.hidden-notes"],
    [missing, `failed to open file at path: ${missing} with error: No such file or directory`],
  ];
  for (const [file, message] of cases) {
    const reply = await app.invoke("plugin:fs|read_file", { path: file });
    assert.deepEqual([reply.status, reply.body], [400, message], file);
  }
});

test("the window's title may be read, not changed", async () => {
  const title = await app.invoke("plugin:window|title", {});
  assert.deepEqual(
    [title.status, title.type, JSON.parse(title.body)],
    [200, "application/json", "Vellarion"],
  );
  const set = await app.invoke("plugin:window|set_title", { value: "Other" });
  assert.deepEqual(
    [set.status, set.body],
    [400, "Command plugin:window|set_title not allowed by ACL"],
  );
  assert.equal(JSON.parse((await app.invoke("plugin:window|title", {})).body), "Vellarion");
});

test("open_url opens web addresses with the default application and refuses file addresses", async () => {
  const refused = await app.invoke("plugin:opener|open_url", { url: "file:///etc/passwd" });
  assert.deepEqual(
    [refused.status, refused.body],
    [400, "Not allowed to open url file:///etc/passwd"],
  );

  const url = "https://vellarion.example/changelog/v0.1.3";
  const opened = await app.invoke("plugin:opener|open_url", { url });
  assert.deepEqual([opened.status, opened.body], [200, "null"]);
  assert.deepEqual(await recordedUrls(), [url]);
});

test("a clicked link with target _blank opens through the same opener, within the same scope", async () => {
  const before = (await recordedUrls()).length;
  const url = "https://vellarion.example/changelog";
  for (const [id, href] of [
    ["file-link", "file:///etc/passwd"],
    ["web-link", url],
  ]) {
    await app.driver.executeScript(
      `const a = document.createElement("a");
       a.id = arguments[0]; a.href = arguments[1]; a.target = "_blank"; a.textContent = arguments[0];
       a.style = "position:fixed;top:0;left:0;z-index:99999;padding:20px;background:#fff";
       document.body.appendChild(a);`,
      id,
      href,
    );
    await app.driver.findElement(By.id(id)).click();
    await app.driver.executeScript("document.getElementById(arguments[0]).remove()", id);
  }
  for (let attempt = 0; attempt < 100 && (await recordedUrls()).length === before; attempt++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  // Only the web link reached the default application; the window stayed on the interface.
  assert.deepEqual((await recordedUrls()).slice(before), [url]);
  assert.match(await app.driver.getCurrentUrl(), /^vellarion:\/\/localhost\//);
});

test("reveal_item_in_dir shows the file in the file manager, else opens its folder", async () => {
  const file = path.join(home.documents, "Vellarion", "Uploads", "clip.bin");
  const shownLog = path.join(home.home, "file-manager.txt");
  const opened = (await recordedUrls()).length;
  const manager = await startFileManager(shownLog);
  try {
    const reply = await app.invoke("plugin:opener|reveal_item_in_dir", { path: file });
    assert.deepEqual([reply.status, reply.body], [200, "null"]);
    assert.deepEqual(readFileSync(shownLog, "utf8").split("\n").filter(Boolean), [
      `ShowItems ${pathToFileURL(file).href}`,
    ]);

    const desktop = path.join(home.home, "Desktop", "private.txt");
    const missing = path.join(home.documents, "Vellarion", "Uploads", "gone.png");
    for (const [args, message] of [
      [{ path: desktop }, `forbidden path: ${desktop}`],
      [{ path: missing }, `File not found: ${missing}`],
      [{}, "invalid args `path` for command `reveal_item_in_dir`: missing field `path`"],
    ]) {
      const refused = await app.invoke("plugin:opener|reveal_item_in_dir", args);
      assert.deepEqual([refused.status, refused.body], [400, message]);
    }
    assert.equal(readFileSync(shownLog, "utf8").split("\n").filter(Boolean).length, 1);
  } finally {
    await stopFileManager(manager);
  }

  // No file manager on the bus: the file's folder opens in the default
  // application (and only now: the file manager's reveal opened nothing).
  const reply = await app.invoke("plugin:opener|reveal_item_in_dir", { path: file });
  assert.deepEqual([reply.status, reply.body], [200, "null"]);
  for (let attempt = 0; attempt < 100 && (await recordedUrls()).length === opened; attempt++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  // GIO hands a local folder to the application as its path.
  assert.deepEqual((await recordedUrls()).slice(opened), [path.dirname(file)]);
});
