// The interface's frame in the real app: its routes and their reload, its
// style rules, the settings record that outlives a restart, and the page
// without a GPU.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { By, until } from "selenium-webdriver";
import { createWorkflow, launchApp, makeHome, runInQuietPage } from "./harness.mjs";

const heading = (text) => By.xpath(`//h1[normalize-space(.)=${JSON.stringify(text)}]`);

async function pathOnceShown(driver, locator) {
  await driver.wait(until.elementLocated(locator), 10000);
  return driver.executeScript("return location.pathname");
}

test("routes: links, reloads, and the paths that lead home", async () => {
  const home = makeHome();
  const app = await launchApp(home);
  try {
    const { driver } = app;
    const greeting = By.xpath("//h1[starts-with(., 'Good ')]");
    assert.equal(await pathOnceShown(driver, greeting), "/");

    await driver.findElement(By.xpath("//a[normalize-space(.)='Settings']")).click();
    assert.equal(await pathOnceShown(driver, heading("API Keys")), "/settings");
    await driver.navigate().refresh();
    assert.equal(await pathOnceShown(driver, heading("API Keys")), "/settings");

    await driver.get("vellarion://localhost/models");
    assert.equal(await pathOnceShown(driver, heading("Models")), "/models");

    // The canvas without an open workflow, and a path of no route, go home.
    for (const away of ["/canvas", "/no/such/page"]) {
      await driver.get("vellarion://localhost" + away);
      await driver.wait(async () => (await driver.executeScript("return location.pathname")) === "/", 10000);
      await driver.wait(until.elementLocated(greeting), 10000);
    }
  } finally {
    await app.quit();
    home.remove();
  }
});

// The start-up script holds the home page; the other pages are chunks the
// page fetches later, from the app scheme like the start-up script.
test("every chunk of the built interface is served by the app scheme", async () => {
  const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../interface/dist/assets");
  const scripts = readdirSync(dist).filter((name) => name.endsWith(".js"));
  assert.ok(scripts.some((name) => name.startsWith("CanvasPage-")), "the canvas page is a chunk of its own");
  const home = makeHome();
  const app = await launchApp(home);
  try {
    const { driver } = app;
    for (const name of scripts) {
      const reply = await driver.executeAsyncScript(
        `const [url, done] = arguments;
         fetch(url).then(async (res) => done({ status: res.status, type: res.headers.get("content-type"), body: await res.text() }),
                         (err) => done({ status: -1, body: String(err) }));`,
        `/assets/${name}`,
      );
      assert.equal(reply.status, 200, name);
      assert.match(reply.type ?? "", /^text\/javascript/, name);
      assert.equal(reply.body, readFileSync(path.join(dist, name), "utf8"), name);
    }
  } finally {
    await app.quit();
    home.remove();
  }
});

// A rule whose last part is a bare position test, such as Tailwind's
// `:where(.space-y-2 > :not(:last-child))`, is tried on every element, and
// makes the web view restyle a whole subtree when an element is appended
// after it: a toaster, dialog or menu added after the page restyled all of
// it (a third of a second on an open workflow of 1,000 nodes).
test("no style rule of the page tests the position of any element whatever", async () => {
  const home = makeHome();
  const app = await launchApp(home);
  try {
    const selectors = await app.driver.executeScript(`
      const selectors = [];
      const walk = (rules) => {
        for (const rule of rules) {
          if (rule.selectorText) selectors.push(rule.selectorText);
          if (rule.cssRules) walk(rule.cssRules);
        }
      };
      for (const sheet of document.styleSheets) walk(sheet.cssRules);
      return selectors;`);
    assert.ok(selectors.length > 500, `the page's rules were read (${selectors.length})`);
    const bare = /(?:^|[\s>+~(,])\*?:(?:not\(:)?(?:first|last|only|nth|nth-last)-(?:child|of-type)/;
    assert.deepEqual(
      selectors.filter((selector) => bare.test(selector)),
      [],
    );
  } finally {
    await app.quit();
    home.remove();
  }
});

test("the settings record written in one run is read by the next", async () => {
  const home = makeHome();
  try {
    let app = await launchApp(home);
    const readSettings = () =>
      app.driver.executeScript(`return JSON.parse(localStorage.getItem("vellarion-settings"))`);
    // The first start records the running version as the last one seen.
    await app.driver.wait(async () => (await readSettings())?.state?.lastSeenVersion === "0.1.3", 10000);
    const first = await readSettings();
    assert.equal(first.version, 0);
    assert.equal("falApiKey" in first.state, false);
    // A scale chosen on the settings page lands in the same record.
    await runInQuietPage(
      app.driver,
      `const record = JSON.parse(localStorage.getItem("vellarion-settings"));
       record.state.uiScale = 1.25;
       localStorage.setItem("vellarion-settings", JSON.stringify(record));`,
    );
    await app.quit();

    app = await launchApp(home);
    const second = await readSettings();
    assert.equal(second.state.lastSeenVersion, "0.1.3");
    assert.equal(second.state.uiScale, 1.25);
    // The scale is applied, and the same version brings no update notice.
    const fontSize = await app.driver.executeScript("return document.documentElement.style.fontSize");
    assert.equal(fontSize, "125%");
    const notices = await app.driver.findElements(By.xpath("//*[starts-with(normalize-space(.), 'Updated to v')]"));
    assert.equal(notices.length, 0);
    await app.quit();
  } finally {
    home.remove();
  }
});

// Mesa lists a device for each GPU render node besides its software rasteriser.
const hasRenderNode = existsSync("/dev/dri") && readdirSync("/dev/dri").some((name) => name.startsWith("renderD"));

test("without a GPU the page is marked, and its panels are tinted but not blurred", {
  skip: hasRenderNode && "this machine has a GPU render node",
}, async () => {
  const home = makeHome();
  const app = await launchApp(home);
  try {
    const { driver } = app;
    assert.equal(await driver.executeScript("return document.documentElement.dataset.rendering"), "software");
    await createWorkflow(driver, "Unblurred");
    const filters = () =>
      driver.executeScript(
        `return [...document.querySelectorAll("[class*='backdrop-blur']")].map((e) => getComputedStyle(e).backdropFilter);`,
      );
    // The view is still (a moving view drops the blurs anyway).
    await driver.wait(
      async () => !(await driver.executeScript("return document.documentElement.classList.contains('canvas-view-moving')")),
      5000,
    );
    const marked = await filters();
    assert.ok(marked.length > 0, "the canvas shows no panel that asks for a blur");
    assert.deepEqual(new Set(marked), new Set(["none"]));
    // Without the mark the same panels are blurred.
    await driver.executeScript("delete document.documentElement.dataset.rendering");
    assert.ok((await filters()).every((filter) => filter.startsWith("blur(")), "unmarked panels are not blurred");
  } finally {
    await app.quit();
    home.remove();
  }
});
