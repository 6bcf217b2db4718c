// A run in flight outlives the page that started it: once the Fal queue has
// its job, the job's request id is in the node's stored project, and the next
// page (after the web process was killed, or the app quit and started again)
// follows the job to its end: its output lands on disk, in the history and
// in its own node of its own project, open or not. Runs that cannot be
// picked up (their upload had not finished, their job expired at Fal) end
// in error saying so; a picked-up run's Stop stops it. Each job here is held
// in progress by the fake until the test lets it finish, so the page can be
// killed or the app quit while it runs, however slow the machine.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { By, until } from "selenium-webdriver";
import { canvasActions, nodeCss } from "./canvasActions.mjs";
import { TINY_PNG, startFalService } from "./fakes/falService.mjs";
import { assertShownSaved, historyRows, openFromHome } from "./runOutputs.mjs";
import {
  createWorkflow,
  launchApp,
  launchAttachedApp,
  makeHome,
  readStoredProjects,
  killThePage,
  waitForText,
} from "./harness.mjs";
import { startPrivateKeyring, storeFalKey } from "./privateKeyring.mjs";

const FAL_KEY = "fal-e2e-resume-key";
const NOT_ACCEPTED = "This run could not be picked up again: it ended before the Fal queue accepted its job";
const gone = (requestId) =>
  `This run could not be picked up again: the Fal queue no longer has its job (request ${requestId}); it may have expired`;

// The fake Fal service and a HOME with its keyring, for one test; what the
// test starts on them is ended with them, in the reverse order.
async function world(t) {
  const cleanups = [];
  t.after(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
  });
  const fake = await startFalService();
  cleanups.push(() => fake.close());
  const home = makeHome();
  cleanups.push(() => home.remove());
  cleanups.push(startPrivateKeyring(home));
  return { fake, home, cleanups };
}

// The app's window made large, the Fal key stored, the home page shown.
async function prepare(app) {
  await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1920, height: 1080 });
  await storeFalKey(app, FAL_KEY);
}

function jobs(fake) {
  return {
    polls: (requestId) => fake.requests("status").filter((e) => e.path.includes(`/requests/${requestId}/`)).length,
    results: (requestId) => fake.requests("result").filter((e) => e.path.endsWith(`/requests/${requestId}`)).length,
  };
}

// A new image node in the open workflow with a prompt; gives its id.
async function imageNode(canvas, prompt, dx, dy) {
  const id = await canvas.addNode("i", "ImageNode", dx, dy);
  await canvas.typePrompt(id, prompt);
  await canvas.waitForData(id, (d) => d?.inputs?.prompt === prompt, "the prompt was not saved");
  return id;
}

// Runs the node on a job held in progress (`script` adds to it); gives the
// job's request id once the node's stored project holds it, the run going.
async function startHeldRun(app, fake, canvas, id, script = {}) {
  fake.nextJob({ held: true, ...script });
  const submitted = fake.jobIds().length;
  await (await canvas.runButton(id)).click();
  await app.driver.wait(() => fake.jobIds().length > submitted, 10000).catch(async () => {
    const data = (await canvas.project())?.nodes.find((n) => n.id === id)?.data;
    throw new Error(`nothing submitted: ${JSON.stringify(data)}`);
  });
  const requestId = fake.jobIds().at(-1);
  await canvas.waitForData(
    id,
    (d) => d?.runState === "running" && d.falJob?.requestId === requestId,
    "the job's request id did not reach the stored project",
  );
  await app.driver.wait(() => jobs(fake).polls(requestId) >= 1, 10000, "no polling");
  return requestId;
}

const savedImage = (d) => d?.runState === "success" && typeof d.lastSavedPath === "string" && d.falJob === null;

// The node's output is on disk and in the history, with its run's prompt.
async function assertSavedAndRecorded(app, data, prompt, mediaType, bytes) {
  assert.ok(readFileSync(data.lastSavedPath).equals(bytes), "the saved file is not the output");
  assert.deepEqual(await historyRows(app, data.lastSavedPath), [
    { file_path: data.lastSavedPath, prompt, media_type: mediaType },
  ]);
}

// The node, selected, shows its error line (its controls show while it is selected).
async function assertErrorShown(driver, canvas, id, message) {
  await canvas.select(id);
  const line = await driver.wait(
    async () => (await driver.findElements(nodeCss(id, "[data-testid='run-error']")))[0],
    10000,
    `no error line on ${id}`,
  );
  // The image node's line is cut with an ellipsis: its whole text is in the element.
  await driver.wait(
    async () => (await driver.executeScript("return arguments[0].textContent", line)) === message,
    10000,
    `the error line is not "${message}"`,
  );
  await driver.findElement(nodeCss(id, "button[title='Run']"));
}

async function goHome(driver) {
  await (await driver.findElement(By.css("a[title='Home']"))).click();
  await driver.wait(until.elementLocated(By.xpath("//button[normalize-space()='New']")), 10000, "no home page");
}

test("the web process killed mid-run: after the reload, every run whose job Fal had is followed to its end, in the project open and in one left; the others say why they were not", async (t) => {
  const { fake, home, cleanups } = await world(t);
  const app = await launchAttachedApp(home);
  cleanups.push(() => app.quit());
  await prepare(app);
  const session = { get driver() { return app.driver; } };
  const queue = jobs(fake);

  // A run in a project left for another.
  const LEFT = "Left while running";
  const left = canvasActions(session, LEFT);
  await createWorkflow(app.driver, LEFT);
  const leftNode = await imageNode(left, "a fox left running", -300, -200);
  const leftJob = await startHeldRun(app, fake, left, leftNode);
  await goHome(app.driver);

  // The project open when the page dies: a run held at Fal, one whose job
  // will have expired there, and one still uploading its wired image.
  const OPEN = "Open when the page died";
  const open = canvasActions(session, OPEN);
  await createWorkflow(app.driver, OPEN);
  const source = await imageNode(open, "a picture to send", -800, -350);
  await (await open.runButton(source)).click();
  await open.waitForData(source, savedImage, "the source image was not saved");
  const uploading = await open.addNode("i", "ImageNode", -350, -350);
  await open.connect(source, uploading, "image_urls");
  await open.typePrompt(uploading, "a run still uploading");
  await open.waitForData(uploading, (d) => d?.inputs?.prompt === "a run still uploading", "the prompt was not saved");
  fake.replyNext("initiate", { hang: true });
  await (await open.runButton(uploading)).click();
  await open.waitForData(uploading, (d) => d?.runState === "running" && !d.falJob, "the upload's run is not stored running");
  const openNode = await imageNode(open, "a fox kept across a crash", 100, -350);
  const openJob = await startHeldRun(app, fake, open, openNode);
  const expiring = await imageNode(open, "a job that expires", 550, -350);
  const expiringJob = await startHeldRun(app, fake, open, expiring);
  const submits = fake.requests("submit").length;

  // The job expires at Fal while the page is gone.
  let polledAtKill;
  await killThePage(app, home, () => {
    fake.forgetJob(expiringJob);
    polledAtKill = { left: queue.polls(leftJob), open: queue.polls(openJob) };
  });
  const driver = app.driver;
  await driver.wait(until.elementLocated(By.css('#root [data-testid="app-ready"]')), 30000);
  await waitForText(driver, "The page crashed and was reloaded", { timeout: 20000 });
  await waitForText(driver, "Your saved workflows and history are kept.", { timeout: 20000 });

  // The canvas again, its node still running, and polled again.
  await driver.wait(
    async () => (await driver.findElements(nodeCss(openNode, "[data-testid='run-progress']"))).length === 1,
    20000,
    "the node is not running after the reload",
  );
  await driver.wait(
    () => queue.polls(leftJob) > polledAtKill.left && queue.polls(openJob) > polledAtKill.open,
    20000,
    "the jobs are not polled again",
  );

  // Those that cannot be picked up say why, at once.
  const notAccepted = await open.waitForData(uploading, (d) => d?.runState === "error", "the uploading run did not end");
  assert.equal(notAccepted.errorMessage, NOT_ACCEPTED);
  const expired = await open.waitForData(expiring, (d) => d?.runState === "error", "the expired run did not end");
  assert.equal(expired.errorMessage, gone(expiringJob));
  assert.equal(expired.falJob, null);
  await assertErrorShown(driver, open, uploading, NOT_ACCEPTED);
  await assertErrorShown(driver, open, expiring, gone(expiringJob));

  fake.releaseJob(leftJob);
  fake.releaseJob(openJob);
  const openData = await open.waitForData(openNode, savedImage, "the open project's run did not land");
  const leftData = await left.waitForData(leftNode, savedImage, "the left project's run did not land");
  await assertSavedAndRecorded(app, openData, "a fox kept across a crash", "image", TINY_PNG);
  await assertSavedAndRecorded(app, leftData, "a fox left running", "image", TINY_PNG);
  await assertShownSaved(driver, openNode, openData);
  assert.equal(fake.requests("submit").length, submits, "a job was submitted again");
  assert.equal(queue.results(openJob), 1);
  assert.equal(queue.results(leftJob), 1);
  assert.deepEqual(fake.violations, []);

  await goHome(driver);
  await openFromHome(driver, LEFT);
  await assertShownSaved(driver, leftNode, leftData);
});

test("the app quit mid-run and started again: each run is followed to its end, a text node's as text; a picked-up run's Stop stops it", async (t) => {
  const { fake, home, cleanups } = await world(t);
  let app = await launchApp(home);
  const quit = () => app.quit();
  cleanups.push(() => quit());
  await prepare(app);
  const session = { get driver() { return app.driver; } };
  const queue = jobs(fake);

  const NAME = "Quit while running";
  const canvas = canvasActions(session, NAME);
  await createWorkflow(app.driver, NAME);
  const image = await imageNode(canvas, "a fox across a restart", -700, -300);
  const imageJob = await startHeldRun(app, fake, canvas, image);
  const text = await canvas.addNode("t", "TextNode", -150, -300);
  await canvas.typePrompt(text, "tell a story");
  await canvas.waitForData(text, (d) => d?.inputs?.prompt === "tell a story", "the prompt was not saved");
  const STORY = "Once upon a time,\na fox.";
  const textJob = await startHeldRun(app, fake, canvas, text, { result: { output: STORY, reasoning: null } });
  const stopped = await imageNode(canvas, "a run stopped after the restart", 400, -300);
  const stoppedJob = await startHeldRun(app, fake, canvas, stopped);

  // Closed the way the harness closes it; the request ids were stored before.
  await app.quit();
  const polledAtQuit = queue.polls(imageJob) + queue.polls(textJob);
  app = await launchApp(home);
  const driver = app.driver;
  await driver.manage().window().setRect({ x: 0, y: 0, width: 1920, height: 1080 });

  // On the home page, the runs are followed again.
  await driver.wait(() => queue.polls(imageJob) + queue.polls(textJob) > polledAtQuit + 1, 20000, "the jobs are not polled again");
  await openFromHome(driver, NAME);
  const stop = await driver.wait(
    async () => (await driver.findElements(nodeCss(stopped, "button[title='Stop']")))[0],
    10000,
    "the node is not running after the restart",
  );
  await stop.click();
  const cancelled = await canvas.waitForData(
    stopped,
    (d) => d?.runState === "idle" && d.errorMessage === "Cancelled by user",
    "Stop did not cancel the picked-up run",
  );
  assert.equal(cancelled.falJob, null);

  fake.releaseJob(imageJob);
  fake.releaseJob(textJob);
  fake.releaseJob(stoppedJob);
  const imageData = await canvas.waitForData(image, savedImage, "the image run did not land");
  const textData = await canvas.waitForData(text, savedImage, "the text run did not land");
  await assertSavedAndRecorded(app, imageData, "a fox across a restart", "image", TINY_PNG);
  assert.equal(textData.text, STORY);
  await assertSavedAndRecorded(app, textData, "tell a story", "text", Buffer.from(STORY));
  await assertShownSaved(driver, image, imageData);
  await driver.wait(
    async () => (await driver.findElement(nodeCss(text, "textarea[data-testid='node-text']")).getAttribute("value")) === STORY,
    10000,
    "the text node does not show the story",
  );

  // The stopped run stays dropped: its result is never fetched.
  await driver.sleep(1500);
  assert.equal(queue.results(stoppedJob), 0);
  assert.equal((await canvas.project()).nodes.find((n) => n.id === stopped).data.runState, "idle");
  assert.deepEqual(fake.violations, []);
  const stored = await readStoredProjects(driver);
  assert.ok(stored.projects.every((p) => p.nodes.every((n) => n.data.runState !== "running")));
});
