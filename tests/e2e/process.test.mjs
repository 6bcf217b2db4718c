// "plugin:process|exit" ends the running app.
import assert from "node:assert/strict";
import { chmodSync, copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { binary, launchApp, makeHome, processesOf } from "./harness.mjs";

let home;
let work;
let copy;
let app;

before(async () => {
  home = makeHome();
  // A copy of its own, so that its process is told apart from any other.
  work = mkdtempSync(path.join(tmpdir(), "vellarion-exit-"));
  copy = path.join(work, "vellarion");
  copyFileSync(binary, copy);
  chmodSync(copy, 0o755);
  app = await launchApp(home, { binary: copy });
});

after(async () => {
  for (const pid of processesOf(copy)) process.kill(pid, "SIGTERM");
  await app?.quit();
  home?.remove();
  if (work) rmSync(work, { recursive: true, force: true });
});

test("exit ends the app's process", async () => {
  assert.equal(processesOf(copy).length, 1);
  // The process may be gone before the driver hears back from the page, so
  // the script's own answer may be lost; what counts is that the process ends.
  await app.driver
    .executeScript(
      `fetch("/ipc/" + encodeURIComponent("plugin:process|exit"), { method: "POST", body: '{"code":0}' });`,
    )
    .catch(() => {});
  for (let attempt = 0; attempt < 300 && processesOf(copy).length > 0; attempt++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepEqual(processesOf(copy), []);
});
