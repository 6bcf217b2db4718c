// The native open dialog, answered the way a person would: the location
// entered into the real GTK file chooser.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { answerFileChooser } from "./fileChooser.mjs";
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
  await answerFileChooser("Open File", file);
  const reply = await answer();
  assert.equal(reply.status, 200, reply.body);
  assert.equal(JSON.parse(reply.body), file);
});

test("a cancelled dialog answers null; a folder dialog answers the folder", async () => {
  let answer = await openDialog({ directory: false, multiple: false });
  await answerFileChooser("Open File", null);
  assert.equal(JSON.parse((await answer()).body), null);

  const folder = path.join(home.home, "Renders");
  mkdirSync(folder, { recursive: true });
  answer = await openDialog({ directory: true, multiple: false, title: "Choose Output Directory" });
  await answerFileChooser("Choose Output Directory", folder);
  const reply = await answer();
  assert.equal(reply.status, 200, reply.body);
  assert.equal(JSON.parse(reply.body), folder);
});
