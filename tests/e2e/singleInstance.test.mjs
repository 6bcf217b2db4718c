// One app per home: a second start brings the running window forward and
// ends before it has touched anything, so two windows never save over each
// other's workflows. A start under automation is refused with a message
// instead, a start on another home runs beside the first, and a start while
// the app is quitting waits for it and then runs with what it stored.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import {
  binary,
  createWorkflow,
  launchApp,
  launchAttachedApp,
  makeHome,
  projectFile,
  projectsFolder,
  readStoredProjects,
  windowManager,
} from "./harness.mjs";

const WORKFLOW = "The first window's";

let home;
let app;
let projectId;

const nodesShown = (driver) => driver.executeScript(`return document.querySelectorAll(".react-flow__node").length`);

async function addNodeAndWaitSaved(driver) {
  const count = await nodesShown(driver);
  await driver.executeScript("document.activeElement?.blur()");
  await driver.actions().sendKeys("t").perform();
  await driver.wait(async () => (await nodesShown(driver)) === count + 1, 10000, "no node was added");
  await driver.wait(
    async () => (await driver.findElement(By.css("[data-status]")).getAttribute("data-status")) === "saved",
    20000,
    "the badge did not turn saved",
  );
}

// Every file of the projects folder: its bytes and when it was last written.
function snapshot(folder) {
  return Object.fromEntries(
    readdirSync(folder).map((name) => {
      const file = path.join(folder, name);
      return [name, { text: readFileSync(file, "utf8"), modified: statSync(file).mtimeMs }];
    }),
  );
}

const storedNodes = (id) => JSON.parse(readFileSync(projectFile(home, id), "utf8")).state.nodes.length;

before(async () => {
  home = makeHome();
  app = await launchAttachedApp(home);
  await createWorkflow(app.driver, WORKFLOW);
  await addNodeAndWaitSaved(app.driver);
  projectId = (await readStoredProjects(app.driver)).activeProjectId;
});

after(async () => {
  await app?.quit();
  home?.remove();
});

test("a second start on the same home brings the running window forward and ends, the first's files untouched", async () => {
  const stored = snapshot(projectsFolder(home));
  windowManager("unfocus");
  assert.equal(windowManager("focused-pid"), "0");

  const second = spawnSync(binary, [], { env: home.env, encoding: "utf8", timeout: 30000 });
  assert.equal(second.status, 0, second.stderr);
  // It ended before starting anything of its own.
  assert.doesNotMatch(second.stderr, /\[media-server\]/);
  await app.driver.wait(
    () => windowManager("focused-pid") === String(app.process.pid),
    10000,
    "the running window did not come forward",
  );
  assert.deepEqual(snapshot(projectsFolder(home)), stored);

  // The first goes on saving its workflow, and nothing writes over it.
  await addNodeAndWaitSaved(app.driver);
  assert.equal(storedNodes(projectId), 2);
});

test("a second start under automation is refused with a message naming the running one", () => {
  const driven = spawnSync(binary, ["--automation"], { env: home.env, encoding: "utf8", timeout: 30000 });
  assert.equal(driven.status, 101, driven.stderr);
  assert.match(
    driven.stderr,
    new RegExp(
      `^Vellarion is already running: another instance \\(process ${app.process.pid}\\) has the data folder .*; ` +
        "a start under automation does not hand over to it$",
      "m",
    ),
  );
});

test("a start on another home runs an app of its own beside the first", async () => {
  const other = makeHome();
  try {
    const beside = await launchApp(other);
    assert.equal((await readStoredProjects(beside.driver)).projects.length, 0);
    await beside.quit();
  } finally {
    other.remove();
  }
  assert.equal((await readStoredProjects(app.driver)).projects[0].name, WORKFLOW);
});

test("a start while the app is quitting waits for it, then runs with what it stored", async () => {
  // An edit not saved yet: the quitting app stores it while the new start waits.
  const count = await nodesShown(app.driver);
  await app.driver.executeScript("document.activeElement?.blur()");
  await app.driver.actions().sendKeys("t").perform();
  await app.driver.wait(async () => (await nodesShown(app.driver)) === count + 1, 10000, "no node was added");
  const quitting = app;
  app = null;
  quitting.process.kill("SIGTERM");
  const next = await launchApp(home);
  try {
    const { exitCode, signalCode } = quitting.process;
    assert.ok(exitCode !== null || signalCode !== null, "the new app runs only once the old one has ended");
    const stored = await readStoredProjects(next.driver);
    assert.equal(stored.projects.find((project) => project.id === projectId)?.nodes.length, count + 1);
  } finally {
    await next.quit();
    await quitting.quit();
  }
});
