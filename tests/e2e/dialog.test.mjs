// The native open dialog, answered the way a person would: the location
// typed into the GTK file chooser (xdotool types into the real window).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp, makeHome } from "./harness.mjs";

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

// Starts the dialog from the page without waiting for it; returns a function
// that waits for the page's answer.
async function openDialog(options) {
  await app.driver.executeScript(
    `window.__dialogAnswer = undefined;
     fetch("/ipc/" + encodeURIComponent("plugin:dialog|open"), { method: "POST", body: JSON.stringify(arguments[0]) })
       .then(async (res) => { window.__dialogAnswer = { status: res.status, body: await res.text() }; });`,
    { options },
  );
  return () =>
    app.driver.wait(async () => app.driver.executeScript("return window.__dialogAnswer"), 20000, "no answer");
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const answered = () => app.driver.executeScript("return window.__dialogAnswer");

// Gives the dialog's window the keyboard and types into it, the way a person
// would; tries again while the chooser was not ready for the keys.
async function answerDialog(title, keys) {
  for (let attempt = 0; attempt < 4; attempt++) {
    const found = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${title}$`], {
      timeout: 20000,
    });
    const id = found.toString().trim().split("\n").at(-1);
    await pause(700);
    try {
      execFileSync("xdotool", ["windowfocus", "--sync", id]);
    } catch {
      continue;  // closed meanwhile
    }
    for (const step of keys) {
      await pause(200);
      if (step.type) execFileSync("xdotool", ["type", "--delay", "30", step.type]);
      if (step.key) execFileSync("xdotool", ["key", step.key]);
    }
    for (let wait = 0; wait < 15; wait++) {
      if (await answered()) return;
      await pause(200);
    }
  }
}

// The location entry, emptied, then the path.
const typePath = (p) => [{ key: "ctrl+l" }, { key: "ctrl+a" }, { type: p }, { key: "Return" }];

test("a picked media file comes back as its absolute path, whatever the extension's case", async () => {
  const folder = path.join(home.home, "Videos");
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, "holiday.MP4");
  writeFileSync(file, "video");
  const answer = await openDialog({
    multiple: false,
    directory: false,
    filters: [{ name: "All Media", extensions: ["png", "mp4", "mp3"] }],
  });
  await answerDialog("Open File", typePath(file));
  const reply = await answer();
  assert.equal(reply.status, 200, reply.body);
  assert.equal(JSON.parse(reply.body), file);
});

test("a cancelled dialog answers null; a folder dialog answers the folder", async () => {
  let answer = await openDialog({ directory: false, multiple: false });
  await answerDialog("Open File", [{ key: "Escape" }]);
  assert.equal(JSON.parse((await answer()).body), null);

  const folder = path.join(home.home, "Renders");
  mkdirSync(folder, { recursive: true });
  answer = await openDialog({ directory: true, multiple: false, title: "Choose Output Directory" });
  await answerDialog("Choose Output Directory", typePath(folder));
  const reply = await answer();
  assert.equal(reply.status, 200, reply.body);
  assert.equal(JSON.parse(reply.body), folder);
});
