// A run goes on when its workflow is left, and writes only into its own node
// of its own project. Each run here is a job the fake holds in progress
// until the test lets it finish, so the user can leave and come back while
// it runs, however slow the machine: switching project from the header,
// opening another from the home page, or waiting on the home page. Its
// output is saved and in the history, the project left shows its end when
// opened again, one opened again before the end shows it running (and its
// Stop stops it), and a duplicate whose nodes keep their ids is never
// written into.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, afterEach, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { canvasActions, nodeCss, waitForSteadyView } from "./canvasActions.mjs";
import { TINY_PNG } from "./fakes/falService.mjs";
import { startFalSession } from "./falSession.mjs";
import { clickText, createWorkflow, readStoredProjects, waitForText } from "./harness.mjs";
import { assertShownSaved, historyRows, openFromHome, workflowCard } from "./runOutputs.mjs";

const WORKFLOW = "Runs";
const COPY = "Runs (Copy)";
const ELSEWHERE = "Elsewhere";
const FAL_KEY = "fal-e2e-switch-key";

let session;
let fake;
let app;
let driver;

before(async () => {
  session = await startFalSession({ key: FAL_KEY, workflow: ELSEWHERE });
  ({ fake, app, driver } = session);
});

after(async () => {
  await session?.close();
});

afterEach(() => {
  assert.deepEqual(fake.violations, [], "the web view would have blocked a request");
  // A test that failed leaves its scripted jobs unused: the next test's runs
  // must not take them.
  fake.reset();
});

const canvasOf = (name) => canvasActions({ get driver() { return driver; } }, name);
const elsewhere = canvasOf(ELSEWHERE);

// Each test runs its node in a new workflow of its own, open on the canvas
// (the project "Elsewhere" is where it goes meanwhile); gives its actions.
async function newWorkflow(name) {
  await goHome();
  await createWorkflow(driver, name);
  return canvasOf(name);
}

const pollsOf = (requestId) => fake.requests("status").filter((e) => e.path.includes(`/requests/${requestId}/`));
const resultsOf = (requestId) => fake.requests("result").filter((e) => e.path.endsWith(`/requests/${requestId}`));

async function goHome() {
  // From the canvas; a test that failed may have left the home page showing.
  const [home] = await driver.findElements(By.css("a[title='Home']"));
  await home?.click();
  await driver.wait(async () => (await driver.findElements(workflowCard(ELSEWHERE))).length > 0, 10000, "no home page");
}

// From the home page: the workflow duplicated by its card's menu, then opened again.
async function duplicateFromHome(name) {
  await goHome();
  const card = await driver.findElement(workflowCard(name));
  // The card's menu button shows while the pointer is over the card.
  await driver.actions().move({ origin: card }).perform();
  await (await card.findElement(By.css("button[aria-label='Workflow actions']"))).click();
  await clickText(driver, "Duplicate", { tag: "div" });
  await waitForText(driver, COPY);
  await openFromHome(driver, name);
}

async function switchFromHeader(name) {
  await (await driver.findElement(By.css("button[aria-label='Project menu']"))).click();
  await waitForText(driver, "Switch Project");
  const item = await driver.findElement(By.xpath(`//*[@role='menuitemradio'][normalize-space()='${name}']`));
  await item.click();
  await waitForText(driver, name, { tag: "button" });
  await waitForSteadyView(driver);
}

// A new image node in the open workflow, with a prompt the project has saved; gives its id.
async function imageNode(canvas, prompt, dx) {
  const id = await canvas.addNode("i", "ImageNode", dx, -300);
  await canvas.typePrompt(id, prompt);
  await canvas.waitForData(id, (d) => d?.inputs?.prompt === prompt, "the prompt was not saved");
  return id;
}

// Runs the node on a job held in progress; gives the job's request id once it is polled.
async function startHeldRun(canvas, id) {
  fake.nextJob({ held: true });
  const submitted = fake.jobIds().length;
  await (await canvas.runButton(id)).click();
  await driver.wait(() => fake.jobIds().length > submitted, 10000, "nothing submitted");
  const requestId = fake.jobIds().at(-1);
  await driver.wait(() => pollsOf(requestId).length >= 1, 10000, "no polling");
  return requestId;
}

// A new workflow of its own with one image node running on a held job.
async function runningInNewWorkflow(name, prompt) {
  const canvas = await newWorkflow(name);
  const id = await imageNode(canvas, prompt, -180);
  const requestId = await startHeldRun(canvas, id);
  return { canvas, id, requestId };
}

const saved = (d) => d?.runState === "success" && typeof d.lastSavedPath === "string";

// The node's saved output is on disk and in the history.
async function assertSavedAndRecorded(data, prompt) {
  assert.equal(data.lastOutputUrl, data.lastSavedPath);
  assert.ok(readFileSync(data.lastSavedPath).equals(TINY_PNG), "the saved file is not the output");
  assert.deepEqual(await historyRows(app, data.lastSavedPath), [
    { file_path: data.lastSavedPath, prompt, media_type: "image" },
  ]);
}

// The open canvas shows the node with its saved output and the run button.
async function assertShownSavedAndIdle(id, data) {
  await assertShownSaved(driver, id, data);
  await driver.findElement(nodeCss(id, "button[title='Run']"));
}

async function storedNodes(name) {
  const stored = await readStoredProjects(driver);
  return stored.projects.find((p) => p.name === name).nodes.map(({ id, data }) => ({ id, data }));
}

test("switched to a duplicate with the same node ids, the run goes on and lands in its own project only", async () => {
  const original = await newWorkflow(WORKFLOW);
  const duplicate = canvasOf(COPY);
  const id = await imageNode(original, "a fox that keeps running", -540);
  await duplicateFromHome(WORKFLOW);
  const requestId = await startHeldRun(original, id);

  await switchFromHeader(COPY);
  // The duplicate runs a node of its own meanwhile.
  fake.nextJob({ polls: ["IN_QUEUE", "IN_PROGRESS"] });
  const own = await imageNode(duplicate, "the duplicate's own run", 180);
  await (await duplicate.runButton(own)).click();
  await duplicate.waitForData(own, saved, "the duplicate's own run did not end");

  fake.releaseJob(requestId);
  const data = await original.waitForData(id, saved, "the run did not land in its project");
  await assertSavedAndRecorded(data, "a fox that keeps running");
  assert.equal(resultsOf(requestId).length, 1);

  const copied = await duplicate.waitForData(id, (d) => d !== undefined, "the duplicate lost the node");
  assert.equal(copied.runState, "idle");
  assert.equal(copied.progress, 0);
  assert.equal(copied.lastOutputUrl, null);
  await driver.findElement(nodeCss(id, "button[title='Run']"));
  assert.equal((await driver.findElements(nodeCss(id, "[data-testid='run-progress']"))).length, 0);

  await switchFromHeader(WORKFLOW);
  await assertShownSavedAndIdle(id, data);
});

test("switched away from the header, the run finishes: saved, in the history, the other project untouched; back, the node shows it", async () => {
  const name = "Left from the header";
  const prompt = "a run finished elsewhere";
  const { canvas, id, requestId } = await runningInNewWorkflow(name, prompt);

  await switchFromHeader(ELSEWHERE);
  const other = await storedNodes(ELSEWHERE);
  fake.releaseJob(requestId);
  const data = await canvas.waitForData(id, saved, "the run did not land in its project");
  await assertSavedAndRecorded(data, prompt);
  assert.deepEqual(await storedNodes(ELSEWHERE), other);
  assert.equal((await driver.findElements(nodeCss(id))).length, 0);

  await switchFromHeader(name);
  await assertShownSavedAndIdle(id, data);
});

test("the run finishes while the home page shows: it lands, and opening another project keeps it", async () => {
  const name = "Left for the home page";
  const prompt = "a run finished at home";
  const { canvas, id, requestId } = await runningInNewWorkflow(name, prompt);

  await goHome();
  fake.releaseJob(requestId);
  const data = await canvas.waitForData(id, saved, "the run did not land in its project");
  await openFromHome(driver, ELSEWHERE);
  await elsewhere.waitForData(id, (d) => d === undefined, "the other project got the node");
  await switchFromHeader(name);
  assert.deepEqual(await canvas.waitForData(id, saved, "the run's end was lost"), data);
  await assertSavedAndRecorded(data, prompt);
  await assertShownSavedAndIdle(id, data);
});

test("back from the home page before the job ends, the node is running; then its end lands", async () => {
  const name = "Back before the end";
  const prompt = "a run still going on return";
  const { canvas, id, requestId } = await runningInNewWorkflow(name, prompt);

  await goHome();
  await openFromHome(driver, ELSEWHERE);
  await goHome();
  await openFromHome(driver, name);
  await driver.wait(
    async () => (await driver.findElements(nodeCss(id, "button[title='Stop']"))).length === 1,
    10000,
    "the node is not running on return",
  );
  await driver.findElement(nodeCss(id, "[data-testid='run-progress']"));

  fake.releaseJob(requestId);
  const data = await canvas.waitForData(id, saved, "the run's end did not land");
  await assertSavedAndRecorded(data, prompt);
  await assertShownSavedAndIdle(id, data);
});

test("back from the header before the job ends, Stop stops the run: 'Cancelled by user', its result dropped", async () => {
  const name = "Stopped on return";
  const { canvas, id, requestId } = await runningInNewWorkflow(name, "a run stopped on return");

  await switchFromHeader(ELSEWHERE);
  await switchFromHeader(name);
  const stop = await driver.wait(
    async () => (await driver.findElements(nodeCss(id, "button[title='Stop']")))[0],
    10000,
    "the node is not running on return",
  );
  await stop.click();
  const cancelled = await canvas.waitForData(
    id,
    (d) => d?.runState === "idle" && d.errorMessage === "Cancelled by user",
    "Stop did not cancel the run",
  );
  assert.equal(cancelled.progress, 0);
  assert.equal(cancelled.lastOutputUrl, null);
  await driver.findElement(nodeCss(id, "[data-testid='run-error']"));
  const polledAtStop = pollsOf(requestId).length;

  // The node runs again to its end; the stopped request stays dropped.
  fake.releaseJob(requestId);
  fake.nextJob({ polls: ["IN_QUEUE", "IN_PROGRESS"] });
  await (await canvas.runButton(id)).click();
  const data = await canvas.waitForData(id, saved, "the next run did not end");
  assert.ok(pollsOf(requestId).length <= polledAtStop + 1, "the stopped run went on polling");
  assert.equal(resultsOf(requestId).length, 0);
  assert.notEqual(data.lastOutputUrl, null);
  await assertShownSavedAndIdle(id, data);
});
