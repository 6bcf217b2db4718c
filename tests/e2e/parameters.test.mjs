// The parameters panel in the real app: a model imported from the fake Fal
// registry becomes a node; selected, the node's parameters are edited in the
// panel, one of each kind, and land in the node's stored inputs; the node's
// input handles follow its ports.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { startFalRegistry } from "./fakes/falRegistry.mjs";
import {
  clickText,
  createWorkflow,
  launchApp,
  makeHome,
  pickOnlyModelCard,
  readStoredProjects,
  waitUntilGone,
} from "./harness.mjs";
import { startPrivateKeyring, storeFalKey } from "./privateKeyring.mjs";

const FAL_KEY = "fal-e2e-parameters-key";
const MODEL = "fal-ai/wizper";

let registry;
let home;
let stopKeyring;
let app;

before(async () => {
  registry = await startFalRegistry({ key: FAL_KEY });
  home = makeHome();
  stopKeyring = startPrivateKeyring(home);
  app = await launchApp(home);
  await storeFalKey(app, FAL_KEY);
});

after(async () => {
  await app?.quit();
  stopKeyring?.();
  home?.remove();
  await registry?.close();
});

// An element's text as written (the driver reads no text cut with an ellipsis).
const written = (element) => element.getAttribute("textContent");

async function storedInputs(driver, nodeId) {
  const stored = await readStoredProjects(driver);
  const node = stored.projects.find((p) => p.name === "Parameters")?.nodes.find((n) => n.id === nodeId);
  return node?.data.inputs;
}

/** Waits until the node's saved inputs pass `check`; gives them. */
async function inputsOnceSaved(driver, nodeId, check, message) {
  let inputs;
  await driver.wait(async () => check((inputs = await storedInputs(driver, nodeId)) ?? {}), 10000, message);
  return inputs;
}

test("a selected node's parameters of each kind are edited in the panel and stored in its inputs", async () => {
  const { driver } = app;
  await createWorkflow(driver, "Parameters");
  assert.equal((await driver.findElements(By.css("[role='region'][aria-label='Parameters']"))).length, 0);

  await (await driver.findElement(By.css("button[title='Add Node']"))).click();
  await clickText(driver, "Import Model from Fal", { tag: "span" });
  await (await driver.wait(until.elementLocated(By.css("[role='dialog'] input")), 10000)).sendKeys("wizper");
  // The card of the search's own answer (the first page, drawn before it, is replaced).
  await driver.wait(() => registry.searches().some((r) => r.query.q === "wizper"), 10000, "no search was made");
  await pickOnlyModelCard(driver, MODEL);
  await waitUntilGone(driver, By.css("[role='dialog']"), 10000);

  const node = await driver.wait(until.elementLocated(By.css(".react-flow__node-TextNode")), 10000);
  const nodeId = await node.getAttribute("data-id");
  // Drawn once the canvas has measured it.
  await driver.wait(until.elementIsVisible(node), 10000, "the node is not drawn");
  // One handle for its one port, 40 px from the node's top, its label marked required.
  const handles = await driver.executeScript(
    `return [...arguments[0].querySelectorAll(".react-flow__handle.target")]
       .map((h) => [h.dataset.handleid, h.offsetTop]);`,
    node,
  );
  assert.deepEqual(handles, [["port:audio_url", 40]]);
  const label = await driver.executeScript(
    `return [...arguments[0].querySelectorAll("span")].filter((s) => s.textContent.endsWith("*"))
       .map((s) => s.textContent)[0]`,
    node,
  );
  assert.equal(label, "Audio*");

  await driver.actions().move({ origin: node }).press().release().perform();
  const panel = await driver.wait(until.elementLocated(By.css("[role='region'][aria-label='Parameters']")), 10000);
  // By its label; a menu or toggle is named by its label and the value it shows.
  const byLabel = (label) => By.css(`[aria-label='${label}'], [aria-label^='${label}: ']`);
  const control = (label) => panel.findElement(byLabel(label));
  await driver.wait(async () => (await panel.findElements(byLabel("Task"))).length === 1, 10000,
    "the panel shows no parameters");
  // The header: the node's title and its model.
  const header = await driver.executeScript(
    `return [...arguments[0].querySelectorAll("span.truncate")].slice(0, 2).map((s) => s.textContent)`,
    panel,
  );
  assert.deepEqual(header, ["Text", MODEL]);

  // Enum: the default shown, the other option chosen.
  const task = await control("Task");
  assert.equal(await written(task), "transcribe");
  await task.click();
  const option = await driver.wait(until.elementLocated(By.xpath("//*[@role='menuitemradio'][normalize-space(.)='translate']")), 5000);
  await option.click();
  await driver.wait(async () => (await written(await control("Task"))) === "translate", 5000);

  // Boolean: on by default, a click stores off.
  const merge = await control("Merge Chunks");
  assert.equal(await written(merge), "On");
  await merge.click();

  // Number: typed as a number; text: typed, then a second one typed and cleared.
  await (await control("Max Segment Len")).sendKeys("12");
  await (await control("Chunk Level")).sendKeys("word");
  const version = await control("Version");
  await version.sendKeys("2");
  await version.sendKeys(Key.BACK_SPACE);

  const inputs = await inputsOnceSaved(
    driver,
    nodeId,
    (i) => i.chunk_level === "word" && i.max_segment_len === 12,
    "the edits are not in the saved inputs",
  );
  assert.equal(inputs.task, "translate");
  assert.equal(inputs.merge_chunks, false);
  assert.equal(inputs.max_segment_len, 12);
  assert.equal("version" in inputs, false, "an emptied text stays in the inputs");
  assert.equal("language" in inputs, false, "a default was written into the inputs");

  // A press on the empty canvas clears the selection, and the panel goes.
  const pane = await driver.findElement(By.css(".react-flow__pane"));
  await driver.actions().move({ origin: pane, x: -300, y: 250 }).press().release().perform();
  await waitUntilGone(driver, By.css("[role='region'][aria-label='Parameters']"), 5000, "the panel stays without a selection");
});
