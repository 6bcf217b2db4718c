// A run belongs to the project it started in. Its duplicate keeps the node
// ids, so switching to it from the canvas header while a node runs must end
// that run: no poll of its request follows, and the duplicate's node stays
// idle while the duplicate runs a node of its own.
import assert from "node:assert/strict";
import { after, afterEach, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { canvasActions, nodeCss } from "./canvasActions.mjs";
import { startFalSession } from "./falSession.mjs";
import { clickText, clickWhenReachable, waitForText } from "./harness.mjs";

const WORKFLOW = "Runs";
const COPY = "Runs (Copy)";

let session;
let fake;
let driver;

before(async () => {
  session = await startFalSession({ key: "fal-e2e-switch-key", workflow: WORKFLOW });
  ({ fake, driver } = session);
});

after(async () => {
  await session?.close();
});

afterEach(() => {
  assert.deepEqual(fake.violations, [], "the web view would have blocked a request");
});

const original = canvasActions({ get driver() { return driver; } }, WORKFLOW);
const duplicate = canvasActions({ get driver() { return driver; } }, COPY);

const pollsOf = (requestId) => fake.requests("status").filter((e) => e.path.includes(`/requests/${requestId}/`));

const cardOf = (name) => By.xpath(`//*[@role='button'][.//span[normalize-space()='${name}']]`);

// From the home page: the workflow duplicated by its card's menu, then opened again.
async function duplicateFromHome(name) {
  await (await driver.findElement(By.css("a[title='Home']"))).click();
  const card = await driver.wait(async () => (await driver.findElements(cardOf(name)))[0], 10000, "no card");
  // The card's menu button shows while the pointer is over the card.
  await driver.actions().move({ origin: card }).perform();
  await (await card.findElement(By.css("button[aria-label='Workflow actions']"))).click();
  await clickText(driver, "Duplicate", { tag: "div" });
  await waitForText(driver, COPY);
  await clickWhenReachable(driver, await driver.findElement(cardOf(name)));
  await waitForText(driver, name, { tag: "button" });
}

async function switchFromHeader(name) {
  await (await driver.findElement(By.css("button[aria-label='Project menu']"))).click();
  await waitForText(driver, "Switch Project");
  const item = await driver.findElement(By.xpath(`//*[@role='menuitemradio'][normalize-space()='${name}']`));
  await item.click();
  await waitForText(driver, name, { tag: "button" });
}

test("switching to a duplicate from the header ends the run: no poll follows, its node stays idle", async () => {
  const id = await original.addNode("i", "ImageNode", -540, -300);
  await original.typePrompt(id, "a fox that keeps running");
  await original.waitForData(id, (d) => d?.inputs?.prompt === "a fox that keeps running", "the prompt was not saved");
  await duplicateFromHome(WORKFLOW);

  // Long enough that, left alone, the job would keep polling well past the checks below.
  fake.nextJob({ polls: Array(60).fill("IN_PROGRESS") });
  await (await original.runButton(id)).click();
  await driver.wait(async () => fake.requests("status").length >= 2, 10000, "no polling");
  const requestId = /\/requests\/([^/]+)\/status/.exec(fake.requests("status")[0].path)[1];

  await switchFromHeader(COPY);
  const polledAtSwitch = pollsOf(requestId).length;

  // The duplicate runs a node of its own through several polls: long enough
  // for the old run's polls, and its hold on the shared node id, to show.
  fake.nextJob({ polls: ["IN_QUEUE", "IN_QUEUE", "IN_PROGRESS", "IN_PROGRESS"] });
  const own = await duplicate.addNode("i", "ImageNode", -180, -300);
  await duplicate.typePrompt(own, "the duplicate's own run");
  await (await duplicate.runButton(own)).click();
  await duplicate.waitForData(own, (d) => d?.runState === "success", "the duplicate's own run did not end");

  // A request already on its way when the switch came may still arrive.
  assert.ok(pollsOf(requestId).length <= polledAtSwitch + 1, "the old run went on polling");
  assert.equal(fake.requests("result").filter((e) => e.path.includes(requestId)).length, 0);
  const data = await duplicate.waitForData(id, (d) => d !== undefined, "the duplicate lost the node");
  assert.equal(data.runState, "idle");
  assert.equal(data.progress, 0);
  assert.equal(data.lastOutputUrl, null);
  await driver.findElement(nodeCss(id, "button[title='Run']"));
  assert.equal((await driver.findElements(nodeCss(id, "[data-testid='run-progress']"))).length, 0);
});
