// What the tests that run image nodes look at once a run has ended: the
// history's rows of a saved file, the node showing its saved output; and
// opening a workflow from its card on the home page.
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { nodeCss, waitForSteadyView } from "./canvasActions.mjs";
import { clickWhenReachable } from "./harness.mjs";

const DB = "sqlite:vellarion.db";

/** The history's rows of one saved file: its path, prompt and media type. */
export async function historyRows(app, filePath) {
  await app.invoke("plugin:sql|load", { db: DB });
  const reply = await app.invoke("plugin:sql|select", {
    db: DB,
    query: "SELECT file_path, prompt, media_type FROM generations WHERE file_path = ?1",
    values: [filePath],
  });
  assert.equal(reply.status, 200, reply.body);
  return JSON.parse(reply.body);
}

/** The open canvas shows the image node with its saved output and the saved mark. */
export async function assertShownSaved(driver, id, data) {
  const image = await driver.wait(
    async () => (await driver.findElements(nodeCss(id, "img[alt='Generated output']")))[0],
    10000,
    "no output shown",
  );
  await driver.wait(
    async () => (await image.getAttribute("src")) === `asset://localhost/${encodeURIComponent(data.lastSavedPath)}`,
    10000,
    "the node does not show the saved file",
  );
  await driver.findElement(nodeCss(id, "[data-testid='saved-mark']"));
}

/** The workflow's card on the home page, which its name's button opens. */
export const workflowCard = (name) => By.xpath(`//article[.//button[normalize-space()='${name}']]`);

/** From the home page: the workflow opened by its card; resolves once the canvas shows it, still. */
export async function openFromHome(driver, name) {
  const card = await driver.wait(
    async () => (await driver.findElements(workflowCard(name)))[0],
    20000,
    `no card ${name}`,
  );
  await clickWhenReachable(driver, await card.findElement(By.xpath(`.//button[normalize-space()='${name}']`)));
  // The name in the canvas's header (the card's name is a button too).
  await driver.wait(
    until.elementLocated(By.xpath(`//button[@title='Click to rename'][normalize-space()='${name}']`)),
    10000,
    `the canvas does not show ${name}`,
  );
  await waitForSteadyView(driver);
}
