// The update as the user meets it: the canvas's pill, the dialog offering a
// release from a loopback feed, the install, the restart into the new
// version, and the notice shown once by the new version.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import {
  chmodSync,
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { binary, launchApp, makeHome, processesOf } from "./harness.mjs";
import { FEED_PATH, FEED_PORT, packRelease, sign } from "./releases.mjs";

const RUNNING = "0.1.3";
const NEXT = "0.1.4";

let home;
let work;
let installed;
let nextHash;
let feedServer;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");
const byText = (text) => By.xpath(`//*[normalize-space(text())=${JSON.stringify(text)}]`);

// The next release: the test build's own executable that reports NEXT.
const nextReleaseBinary = path.join(path.dirname(binary), "vellarion_next_release");

before(async () => {
  home = makeHome();
  work = mkdtempSync(path.join(tmpdir(), "vellarion-update-ui-"));
  const installedDir = path.join(work, "installed");
  mkdirSync(installedDir);
  installed = path.join(installedDir, "vellarion");
  copyFileSync(binary, installed);
  chmodSync(installed, 0o755);

  const stage = path.join(work, "stage");
  mkdirSync(stage);
  const next = readFileSync(nextReleaseBinary);
  nextHash = sha256(next);
  writeFileSync(path.join(stage, "vellarion"), next, { mode: 0o755 });
  const archive = packRelease(stage, path.join(work, "release.tar.gz"));
  const archiveBytes = readFileSync(archive);
  const feed = {
    version: NEXT,
    notes: "Faster canvas\n\nNew icons\nFewer crashes\nQuieter logs\nSmaller downloads",
    pub_date: "2026-12-10T00:00:00Z",
    platforms: {
      "linux-x86_64": {
        url: `http://127.0.0.1:${FEED_PORT}/release.tar.gz`,
        signature: sign(archive),
      },
    },
  };
  feedServer = createServer((req, res) => {
    if (req.url === FEED_PATH) {
      res.writeHead(200, { "Content-Type": "application/json" });
      return res.end(JSON.stringify(feed));
    }
    if (req.url === "/release.tar.gz") {
      res.writeHead(200, {
        "Content-Type": "application/gzip",
        "Content-Length": archiveBytes.length,
      });
      return res.end(archiveBytes);
    }
    res.writeHead(404);
    res.end();
  });
  await new Promise((resolve, reject) => {
    feedServer.once("error", reject);
    feedServer.listen(FEED_PORT, "127.0.0.1", resolve);
  });
});

after(() => {
  for (const pid of processesOf(installed)) {
    try {
      process.kill(pid, "SIGTERM");
    } catch {
      // already gone
    }
  }
  feedServer?.close();
  home?.remove();
  if (work) rmSync(work, { recursive: true, force: true });
});

test("the offered update installs from its dialog and restarts into the new version", async () => {
  const app = await launchApp(home, { binary: installed });
  try {
    const { driver } = app;
    // A workflow to open: the pill lives on the canvas.
    await driver.wait(until.elementLocated(byText("Create Workflow")), 10000);
    await driver.findElement(byText("Create Workflow")).click();
    await driver.wait(until.elementLocated(byText("Create")), 10000);
    await driver.findElement(byText("Create")).click();
    const pill = await driver.wait(
      until.elementLocated(By.css("button[title='Update available']")),
      20000,
    );
    await pill.click();

    const dialog = await driver.wait(until.elementLocated(By.css("[role='dialog']")), 10000);
    const title = await dialog.findElement(By.css("h2")).getText();
    assert.equal(title, `Update available · v${NEXT}`);
    assert.ok((await dialog.getText()).includes("A new version of Vellarion is ready to install."));
    const notes = await dialog.findElements(By.css("li"));
    assert.deepEqual(await Promise.all(notes.map((li) => li.getText())), [
      "Faster canvas",
      "New icons",
      "Fewer crashes",
    ]);

    const [pid] = processesOf(installed);
    await dialog.findElement(byText("Update now")).click();
    // Installed: the file at the installed path is the new release, and the
    // same process runs it again (before that it runs a deleted file).
    for (let attempt = 0; attempt < 600; attempt++) {
      if (sha256(readFileSync(installed)) === nextHash && processesOf(installed).includes(pid))
        break;
      await sleep(100);
    }
    assert.equal(sha256(readFileSync(installed)), nextHash);
    assert.ok(processesOf(installed).includes(pid), "the app restarted into the installed file");
  } finally {
    await app.quit();
    for (const pid of processesOf(installed)) process.kill(pid, "SIGTERM");
  }
});

// The restarted process is no longer under the driver's control, so the
// notice is watched on a second profile going through the same change of
// version: the old build runs first, then the installed new one, twice.
test("the first start of the new version announces it, once", async () => {
  const profile = makeHome();
  const notice = By.xpath(`//*[normalize-space(text())='Updated to v${NEXT}']`);
  const lastSeen = async (app) =>
    JSON.parse(await app.driver.executeScript(`return localStorage.getItem("vellarion-settings")`))
      ?.state?.lastSeenVersion;
  const greeting = By.xpath("//h1[starts-with(., 'Good ')]");
  try {
    let app = await launchApp(profile);
    try {
      await app.driver.wait(async () => (await lastSeen(app)) === RUNNING, 10000);
    } finally {
      await app.quit();
    }

    app = await launchApp(profile, { binary: installed });
    try {
      assert.equal(sha256(readFileSync(installed)), nextHash, "the new release is installed");
      await app.driver.wait(until.elementLocated(notice), 10000);
      // Read from the document: the toast may still be fading in, and a
      // driver's visible text of a transparent element is empty.
      const toastText = await app.driver.executeScript(
        `return document.querySelector("[data-sonner-toast]")?.textContent ?? ""`,
      );
      assert.ok(toastText.includes("See what's new in this release."), toastText);
      await app.driver.wait(async () => (await lastSeen(app)) === NEXT, 10000);
    } finally {
      await app.quit();
    }

    app = await launchApp(profile, { binary: installed });
    try {
      await app.driver.wait(until.elementLocated(greeting), 10000);
      // The version query answers within moments; the notice must not come back.
      await sleep(1500);
      assert.equal((await app.driver.findElements(notice)).length, 0);
      assert.equal(await lastSeen(app), NEXT);
    } finally {
      await app.quit();
    }
  } finally {
    profile.remove();
  }
});
