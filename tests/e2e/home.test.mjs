// The home page in the real app: searching the saved workflows, a card's look
// while its menu is open, and deleting one only once the user has confirmed it.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import {
  byText,
  clickText,
  createWorkflow,
  launchApp,
  makeHome,
  readStoredProjects,
  waitForText,
  waitUntilGone,
} from "./harness.mjs";

let home;
let app;
const names = ["Alpha Storyboard", "Beta Trailer", "Gamma Poster"];

before(async () => {
  home = makeHome();
  app = await launchApp(home);
  for (const name of names) {
    await createWorkflow(app.driver, name);
    await (await app.driver.findElement(By.css("a[title='Home']"))).click();
    await waitForText(app.driver, "New", { tag: "button" });
  }
});

after(async () => {
  await app?.quit();
  home?.remove();
});

// The names on the cards, in the order shown.
function shownCards(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll("article[aria-labelledby]")]
      .map((card) => document.getElementById(card.getAttribute("aria-labelledby")).textContent);`);
}

async function search(driver, text) {
  const field = await driver.findElement(By.css("input[aria-label='Search workflows']"));
  await field.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  if (text !== "") await field.sendKeys(text);
  await driver.wait(async () => (await field.getAttribute("value")) === text, 5000);
}

test("the workflows are listed newest first, and the search narrows them by name", async () => {
  const { driver } = app;
  await waitForText(driver, "3 workflows");
  const newestFirst = [...names].reverse();
  assert.deepEqual(await shownCards(driver), newestFirst);

  const cases = [
    ["trailer", ["Beta Trailer"]],
    ["A", newestFirst],
    ["   ", newestFirst],
    ["beta ", ["Beta Trailer"]],
    ["trailer ", []],
    ["zzz", []],
    ["", newestFirst],
  ];
  for (const [text, expected] of cases) {
    await search(driver, text);
    assert.deepEqual(await shownCards(driver), expected, `search "${text}"`);
    const noMatch = await driver.findElements(byText(`No workflows match “${text}”`, "p"));
    assert.equal(noMatch.length, expected.length === 0 ? 1 : 0, `search "${text}"`);
  }
});

test("a card keeps the look the pointer gave it while its menu is open", async () => {
  const { driver } = app;
  const card = await driver.findElement(
    By.xpath(`//article[.//button[normalize-space()='Gamma Poster']]`),
  );
  await driver.actions().move({ origin: card }).perform();
  await (await card.findElement(By.css("button[aria-label='Workflow actions']"))).click();
  const item = await driver.wait(
    until.elementLocated(By.xpath("//div[@role='menuitem'][normalize-space()='Rename']")),
    5000,
  );
  // The pointer leaves the card for the menu, drawn in the page's top layer.
  await driver.actions().move({ origin: item }).perform();
  const raised = await driver.wait(
    () =>
      driver.executeScript(
        `const card = arguments[0];
        if (card.getAnimations().length > 0) return null;
        const place = card.parentElement.getBoundingClientRect().top;
        return { shift: card.getBoundingClientRect().top - place };`,
        card,
      ),
    5000,
  );
  assert.ok(raised.shift < 0, `the card stands ${raised.shift} px from its place`);

  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitUntilGone(driver, By.css("[role='menu']"), 5000);
});

test("a workflow is deleted only once the user confirms", async () => {
  const { driver } = app;
  const openDeleteDialog = async () => {
    const card = await driver.findElement(
      By.xpath(`//article[.//button[normalize-space()='Beta Trailer']]`),
    );
    // The card's menu button shows while the pointer is over the card.
    await driver.actions().move({ origin: card }).perform();
    await (await card.findElement(By.css("button[aria-label='Workflow actions']"))).click();
    await clickText(driver, "Delete", { tag: "div" });
    const dialog = await driver.findElement(By.css("[role='dialog']"));
    await waitForText(driver, "Delete Workflow");
    return dialog;
  };

  let dialog = await openDeleteDialog();
  assert.equal(
    await dialog.findElement(By.css("p")).getText(),
    'Are you sure you want to delete "Beta Trailer"? This action cannot be undone.',
  );
  await (await dialog.findElement(byText("Cancel", "button"))).click();
  await waitUntilGone(driver, By.css("[role='dialog']"), 5000);
  assert.deepEqual(await shownCards(driver), ["Gamma Poster", "Beta Trailer", "Alpha Storyboard"]);

  dialog = await openDeleteDialog();
  await (await dialog.findElement(byText("Delete", "button"))).click();
  await waitForText(driver, "2 workflows");
  assert.deepEqual(await shownCards(driver), ["Gamma Poster", "Alpha Storyboard"]);
  const stored = await readStoredProjects(driver);
  assert.deepEqual(
    stored.projects.map((project) => project.name),
    ["Gamma Poster", "Alpha Storyboard"],
  );
});
