// A page whose web process dies comes back by itself: the window reloads the
// interface, which shows the workflow as it was last saved and says once
// that it was reloaded; a second death soon after shows a plain page with
// the reason and a Reload button instead of reloading in a loop. WebDriver
// ends its session with the page, so the test attaches to the running app
// again after each crash (harness: launchAttachedApp).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { canvasActions, nodeCss } from "./canvasActions.mjs";
import { createWorkflow, killThePage as killPage, launchAttachedApp, makeHome, waitForText } from "./harness.mjs";

const WORKFLOW = "Kept across a crash";
const TEXT = "Written before the crash.";

let home;
let app;

before(async () => {
  home = makeHome();
  app = await launchAttachedApp(home);
});

after(async () => {
  await app?.quit();
  home?.remove();
});

const killThePage = () => killPage(app, home);

const address = () => app.driver.executeScript("return location.pathname + location.search + location.hash");

test("a killed page comes back with the last saved workflow and says so once; a second death shows the crash page, whose Reload brings the app back", async () => {
  const actions = canvasActions(app, WORKFLOW);
  await createWorkflow(app.driver, WORKFLOW);
  const id = await actions.addNode("t", "TextNode", -300, 0);
  await (await app.driver.findElement(nodeCss(id, "[data-testid='mode-toggle']"))).click();
  await (await app.driver.findElement(nodeCss(id, "textarea[data-testid='node-text']"))).sendKeys(TEXT);
  await actions.waitForData(id, (data) => data?.text === TEXT, "the text was not saved");

  await killThePage();
  await app.driver.wait(until.elementLocated(By.css('#root [data-testid="app-ready"]')), 30000);
  // The canvas again, on the same workflow and its node, the mark taken off the address.
  await waitForText(app.driver, WORKFLOW, { tag: "button", timeout: 20000 });
  const area = await app.driver.wait(until.elementLocated(nodeCss(id, "textarea[data-testid='node-text']")), 20000);
  assert.equal(await area.getAttribute("value"), TEXT);
  assert.equal(await address(), "/canvas");
  await waitForText(app.driver, "The page crashed and was reloaded", { timeout: 20000 });
  assert.match(app.output(), /the page's web process crashed; reloading the page/);

  // Killed again right after: no loop, but a plain page with the reason.
  await killThePage();
  await waitForText(app.driver, "The page stopped", { tag: "h1", timeout: 20000 });
  const page = await app.driver.executeScript(
    "return { origin: location.origin, scripts: document.scripts.length, text: document.body.innerText }",
  );
  assert.equal(page.origin, "vellarion://localhost");
  assert.equal(page.scripts, 0);
  assert.match(page.text, /The page crashed again soon after it was reloaded/);

  await (await waitForText(app.driver, "Reload", { tag: "button" })).click();
  await app.driver.wait(until.elementLocated(By.css('#root [data-testid="app-ready"]')), 30000);
  await waitForText(app.driver, WORKFLOW, { timeout: 20000 });
  assert.equal(await address(), "/");
  // Told once: the page reloaded by hand says nothing of a crash.
  await app.driver.sleep(500);
  assert.equal(
    (await app.driver.findElements(By.xpath("//*[contains(text(), 'crashed and was reloaded')]"))).length,
    0,
  );
});
