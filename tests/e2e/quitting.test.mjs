// Quitting keeps the last edit. The window's close button, and the signals
// that ask the process to end (a session logging out or a system shutting
// down, Ctrl+C, a closed terminal), first let the page store what it holds,
// and the app still ends within a few seconds, even when its page never
// answers. The test starts the app itself, so that it sees how its process ends.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { canvasActions, nodeCss } from "./canvasActions.mjs";
import {
  createWorkflow,
  launchAttachedApp,
  makeHome,
  projectFile,
  readStoredProjects,
  windowManager,
} from "./harness.mjs";

const WORKFLOW = "The last edit";
const TEXT = "Typed just before quitting.";

const badgeStatus = (driver) => driver.findElement(By.css("[data-status]")).getAttribute("data-status");

async function waitForBadge(driver, status) {
  await driver.wait(async () => (await badgeStatus(driver)) === status, 20000, `the badge did not turn ${status}`);
}

// The workflow as its file holds it, read from the disk.
const storedRecord = (home, id) => JSON.parse(readFileSync(projectFile(home, id), "utf8")).state;

// How the process ended, and how long after `since` (ms).
function ending(process) {
  return new Promise((resolve) => {
    const done = () => resolve({ code: process.exitCode, signal: process.signalCode, at: Date.now() });
    if (process.exitCode !== null || process.signalCode !== null) done();
    else process.once("exit", done);
  });
}

const quitBy = {
  "the close button": (app) => windowManager("close", String(app.process.pid)),
  SIGTERM: (app) => app.process.kill("SIGTERM"),
  SIGINT: (app) => app.process.kill("SIGINT"),
  SIGHUP: (app) => app.process.kill("SIGHUP"),
};

const nodeIds = (driver) =>
  driver.executeScript(`return [...document.querySelectorAll(".react-flow__node")].map((n) => n.dataset.id);`);

// Adds a node with its key; gives its id once the canvas shows it.
async function addNode(driver, key) {
  const before = await nodeIds(driver);
  await driver.executeScript("document.activeElement?.blur()");
  await driver.actions().sendKeys(key).perform();
  let id;
  await driver.wait(async () => (id = (await nodeIds(driver)).find((n) => !before.includes(n))), 10000, "no node was added");
  return id;
}

// An edit the canvas has not saved yet, and a check of the stored workflow
// that it is in there.
const edits = {
  async "a node added"(driver) {
    await addNode(driver, "t");
    return (record, before) => record.nodes.length === before.nodes.length + 1;
  },
  async "a text typed into a node"(driver) {
    const id = await canvasActions({ driver }, WORKFLOW).addNode("t", "TextNode", -200, 0);
    await waitForBadge(driver, "saved");
    await (await driver.findElement(nodeCss(id, "[data-testid='mode-toggle']"))).click();
    await waitForBadge(driver, "saved");
    await (await driver.findElement(nodeCss(id, "textarea[data-testid='node-text']"))).sendKeys(TEXT);
    return (record) => record.nodes.find((node) => node.id === id)?.data.text === TEXT;
  },
};

const cases = [
  ["the close button", "a node added"],
  ["SIGTERM", "a text typed into a node"],
  ["SIGINT", "a node added"],
  ["SIGHUP", "a node added"],
];

for (const [how, edit] of cases) {
  test(`${edit} 0.3 s before ${how} is in the workflow's file once the app has ended, within 5 s`, async () => {
    const home = makeHome();
    const app = await launchAttachedApp(home);
    try {
      const { driver } = app;
      await createWorkflow(driver, WORKFLOW);
      await waitForBadge(driver, "saved");
      const { activeProjectId: id } = await readStoredProjects(driver);
      const before = storedRecord(home, id);

      const holdsTheEdit = await edits[edit](driver);
      assert.equal(await badgeStatus(driver), "dirty");
      await driver.sleep(300);
      const ended = ending(app.process);
      const asked = Date.now();
      quitBy[how](app);
      const { code, signal, at } = await ended;

      assert.deepEqual({ code, signal }, { code: 0, signal: null }, "the app ended by itself");
      assert.ok(at - asked < 5000, `the app took ${at - asked} ms to end`);
      const record = storedRecord(home, id);
      assert.ok(holdsTheEdit(record, before), `the edit is not in the file: ${JSON.stringify(record.nodes)}`);
    } finally {
      await app.quit();
      home.remove();
    }
  });
}

test("a page that never answers does not keep the app from ending, within 5 s", async () => {
  const home = makeHome();
  const app = await launchAttachedApp(home);
  try {
    // The page's store step hangs (kept reachable: the engine drops a promise
    // that nothing can resolve any more, and that counts as an answer).
    await app.driver.executeScript(
      "window.__vellarionBeforeQuit = () => new Promise((resolve) => (window.neverCalled = resolve));",
    );
    const ended = ending(app.process);
    const asked = Date.now();
    app.process.kill("SIGTERM");
    const { code, signal, at } = await ended;
    assert.deepEqual({ code, signal }, { code: 0, signal: null });
    assert.ok(at - asked < 5000, `the app took ${at - asked} ms to end`);
    assert.match(app.output(), /the page did not store its work within 3000 ms/);
  } finally {
    await app.quit();
    home.remove();
  }
});
