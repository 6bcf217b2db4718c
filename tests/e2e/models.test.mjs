// Models from the Fal registry in the real app, against the loopback fake
// registry: the browser opened from the canvas, its search, cards and pages,
// a picked model becoming a node with that model's inputs; the browser
// without a key; the models page.
import assert from "node:assert/strict";
import { after, afterEach, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { startFalRegistry, thumbnailFor } from "./fakes/falRegistry.mjs";
import {
  clickText,
  createWorkflow,
  launchApp,
  makeHome,
  readStoredJson,
  readStoredProjects,
  waitForText,
  waitUntilGone,
} from "./harness.mjs";
import { startPrivateKeyring, storeFalKey } from "./privateKeyring.mjs";

const FAL_KEY = "fal-e2e-registry-key";

let registry;
let running = [];

before(async () => {
  registry = await startFalRegistry({ key: FAL_KEY });
});

after(async () => {
  await registry?.close();
});

afterEach(async () => {
  for (const { app, stopKeyring, home } of running.reverse()) {
    await app?.quit();
    stopKeyring?.();
    home.remove();
  }
  running = [];
  registry.state.requests.length = 0;
  registry.state.thumbnails.length = 0;
});

async function start({ falKey } = {}) {
  const home = makeHome();
  const entry = { home };
  running.push(entry);
  entry.stopKeyring = startPrivateKeyring(home);
  entry.app = await launchApp(home);
  if (falKey) await storeFalKey(entry.app, falKey);
  return entry.app;
}

async function openBrowser(driver) {
  await (await driver.findElement(By.css("button[title='Add Node']"))).click();
  await clickText(driver, "Import Model from Fal", { tag: "span" });
  return driver.findElement(By.css("[role='dialog']"));
}

// The cards shown: each endpoint id, with its thumbnail's address and whether it has loaded.
function shownCards(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll("[role='dialog'] button")]
      .filter((button) => button.querySelector("span.truncate"))
      .map((button) => {
        const image = button.querySelector("img");
        return {
          id: button.querySelector("span.truncate").textContent,
          thumbnail: image?.getAttribute("src") ?? null,
          loaded: Boolean(image && image.complete && image.naturalWidth > 0),
        };
      });`);
}

async function waitForCards(driver, test, message) {
  let cards;
  await driver.wait(async () => test((cards = await shownCards(driver))), 10000, message);
  return cards;
}

const viewportTransform = (driver) =>
  driver.executeScript(`return document.querySelector(".react-flow__viewport").style.transform`);

test("without a Fal key the browser asks for one and makes no request", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "Registry Workflow");
  // The wheel pans the canvas, but not through the dialog.
  const pane = await driver.findElement(By.css(".react-flow__pane"));
  const initial = await viewportTransform(driver);
  await driver.actions().scroll(0, 0, 0, 200, pane).perform();
  await driver.wait(async () => (await viewportTransform(driver)) !== initial, 5000, "the wheel did not pan");

  const dialog = await openBrowser(driver);
  await waitForText(driver, "Set your Fal API key in Settings to browse models.", { tag: "p" });
  const before = await viewportTransform(driver);
  await driver.actions().scroll(0, 0, 0, 400, dialog).perform();
  await driver.sleep(300);
  assert.equal(await viewportTransform(driver), before);

  await (await dialog.findElement(By.xpath(".//button[normalize-space(.)='Close']"))).click();
  await waitUntilGone(driver, By.css("[role='dialog']"), 5000);
  assert.deepEqual(registry.state.requests, [], "the registry was called");
});

test("search the registry, page through it, and import a model as a node", async () => {
  const { driver } = await start({ falKey: FAL_KEY });
  await createWorkflow(driver, "Registry Workflow");
  await openBrowser(driver);
  await driver.wait(until(() => registry.searches().length === 1), 10000);

  // One page of 24 from every category, asked with the key after a preflight.
  let cards = await waitForCards(driver, (c) => c.length === 24, "no first page of 24 cards");
  const [first] = registry.searches();
  assert.deepEqual(first.query, { limit: "24" });
  assert.equal(first.headers.authorization, `Key ${FAL_KEY}`);
  assert.equal(first.headers.origin, "vellarion://localhost");
  assert.ok(
    registry.state.requests.some((r) => r.method === "OPTIONS" && r.path === "/v1/models"),
    "no CORS preflight came before the search",
  );
  assert.equal(cards[0].id, "fal-ai/elevenlabs/audio-isolation");

  // The first cards' thumbnails load, as the 320-pixel rendition.
  cards = await waitForCards(driver, (c) => c[0].loaded, "the first thumbnail did not load");
  assert.equal(cards[0].thumbnail, `${thumbnailFor(cards[0].id)}?width=320&quality=60`);
  const asked = registry.state.thumbnails.find((url) => url.pathname.includes(encodeURIComponent(cards[0].id)));
  assert.deepEqual([asked.searchParams.get("width"), asked.searchParams.get("quality")], ["320", "60"]);

  await clickText(driver, "Load more", { tag: "button" });
  cards = await waitForCards(driver, (c) => c.length === 25, "the second page was not appended");
  assert.equal(cards[24].id, "openrouter/router/openai/v1/responses");
  assert.deepEqual(registry.searches()[1].query, { cursor: registry.searches()[1].query.cursor, limit: "24" });
  assert.ok(registry.searches()[1].query.cursor);
  await waitUntilGone(driver, By.xpath("//button[.='Load more']"), 5000);

  // A chip asks its category alone.
  await clickText(driver, "Video", { tag: "button" });
  cards = await waitForCards(driver, (c) => c.length === 2, "the Video chip did not narrow the list");
  assert.deepEqual(cards.map((c) => c.id), ["fal-ai/veo3.1", "fal-ai/wan/v2.2-a14b/text-to-video/lora"]);
  assert.deepEqual(registry.searches().at(-1).query, { category: "text-to-video", limit: "24" });
  await clickText(driver, "Video", { tag: "button" });
  await waitForCards(driver, (c) => c.length === 24, "the chip did not let go");

  // Typing searches once, after the pause.
  const searchesBefore = registry.searches().length;
  const field = await driver.findElement(By.css("[role='dialog'] input"));
  await field.sendKeys("kling");
  cards = await waitForCards(driver, (c) => c.length === 4, "the search found no kling models");
  assert.deepEqual(
    registry.searches().slice(searchesBefore).map((r) => r.query),
    [{ q: "kling", limit: "24" }],
  );

  // A model the catalogue does not know: its description is fetched, and the
  // new node has its inputs.
  const picked = "fal-ai/kling-video/v2.6/pro/image-to-video";
  await (await driver.findElement(By.xpath(`//button[.//span[.='${picked}']]`))).click();
  await waitUntilGone(driver, By.css("[role='dialog']"), 10000);
  assert.deepEqual(registry.searches().at(-1).query, {
    limit: "1",
    endpoint_id: picked,
    expand: "openapi-3.0",
  });
  const node = await driver.wait(
    async () => (await driver.findElements(By.css(".react-flow__node-VideoNode")))[0] ?? false,
    10000,
    "no video node was added",
  );
  const handles = await driver.executeScript(
    `return [...arguments[0].querySelectorAll(".react-flow__handle.target")].map((h) => h.dataset.handleid)`,
    node,
  );
  assert.deepEqual(handles, ["port:prompt", "port:start_image_url", "port:negative_prompt", "port:end_image_url"]);

  // The node keeps the model; the imported configuration is cached.
  await driver.wait(
    async () => {
      const stored = await readStoredProjects(driver);
      const nodes = stored.projects.find((p) => p.name === "Registry Workflow")?.nodes ?? [];
      return nodes.some((n) => n.data.model?.provider === "fal" && n.data.model?.id === picked);
    },
    10000,
    "the saved workflow does not hold the picked model",
  );
  const cache = await readStoredJson(driver, "vellarion:dynamic-model-configs:v7");
  assert.equal(cache[`fal:${picked}`].config.outputType, "video");
});

test("the models page shows its head and its placeholder", async () => {
  const { driver } = await start();
  await driver.get("vellarion://localhost/models");
  await waitForText(driver, "Models", { tag: "h1" });
  await waitForText(driver, "Manage curated and custom models.");
  await waitForText(driver, "Model library coming soon.");
  const back = await waitForText(driver, "Back to Canvas", { tag: "a" });
  assert.equal(await driver.executeScript(`return arguments[0].getAttribute("href")`, back), "/canvas");
});

// A condition of the test process, for driver.wait.
function until(condition) {
  return async () => condition();
}
