// The text node in the real app against the loopback fake of the Fal queue
// and storage: a typed text node wired into a language-model node that
// reads an image, run through the router's vision route; its output shown
// as Markdown, whose web link opens in the default application and whose
// relative link leaves the window where it is.
import assert from "node:assert/strict";
import { after, afterEach, before, test } from "node:test";
import { By, Origin } from "selenium-webdriver";
import { canvasActions, nodeCss } from "./canvasActions.mjs";
import { startFalSession } from "./falSession.mjs";
import { waitForText, waitUntilGone } from "./harness.mjs";
import { installUrlRecorder, readRecordedUrls } from "./urlRecorder.mjs";

const FAL_KEY = "fal-e2e-text-key";
const WORKFLOW = "Texts";
const DOCS = "https://docs.example/fox";
const OUTPUT = `# A fox\n\nSee [the docs](${DOCS}) or [home](/).\n\n<b>raw</b>`;

let fake;
let session;
let driver;
let recorded;
const canvas = canvasActions({ get driver() { return driver; } }, WORKFLOW);

before(async () => {
  session = await startFalSession({ key: FAL_KEY, workflow: WORKFLOW, prepareHome: (h) => installUrlRecorder(h.env) });
  ({ fake, driver, extra: recorded } = session);
});

after(async () => {
  await session?.close();
});

afterEach(() => {
  assert.deepEqual(fake.violations, [], "the web view would have blocked a request");
});

const { waitForData, select, addNode, connect, hoverButton } = canvas;

test("typed text and an image run a language model through the router; its Markdown links open outside the window", async () => {
  // An image to read: the image node's own run, saved as a local file.
  const image = await addNode("i", "ImageNode", -700, -300);
  await (await driver.findElement(nodeCss(image, "textarea[aria-label='Prompt']"))).sendKeys("a fox");
  await (await driver.findElement(nodeCss(image, "button[title='Run']"))).click();
  await waitForData(image, (d) => d?.lastSavedPath, "the image was not saved");

  // The typed text.
  const typed = await addNode("t", "TextNode", -700, 200);
  await (await driver.findElement(nodeCss(typed, "[data-testid='mode-toggle']"))).click();
  const area = await driver.findElement(nodeCss(typed, "textarea[data-testid='node-text']"));
  await area.sendKeys("Describe the picture.");
  await waitForData(typed, (d) => d?.text === "Describe the picture." && d.textInputMode === true, "the text was not written");
  assert.equal((await driver.findElements(nodeCss(typed, "[data-node-controls]"))).length, 0);
  await waitForText(driver, "3 words");

  // The language model reading both.
  const llm = await addNode("t", "TextNode", 0, -100);
  await connect(image, llm, "image_url");
  await connect(typed, llm, "prompt");
  // The router takes one kind of medium at a time.
  for (const port of ["video_url", "audio_url"]) {
    const handle = await driver.findElement(nodeCss(llm, `[data-handleid="port:${port}"]`));
    assert.match(await handle.getAttribute("class"), /opacity-40/, port);
  }

  fake.reset();
  fake.nextJob({ polls: ["IN_QUEUE", "IN_PROGRESS"], result: { output: OUTPUT, reasoning: null } });
  await select(llm);
  await (await driver.findElement(nodeCss(llm, "button[title='Run']"))).click();
  const data = await waitForData(llm, (d) => d?.runState === "success" && d.lastSavedPath, "the run did not finish and save");
  assert.equal(data.text, OUTPUT);
  assert.match(data.lastSavedPath, /\.(txt|md)$/);

  const [submit] = fake.requests("submit");
  assert.equal(submit.path, "/queue/openrouter/router/vision");
  const input = JSON.parse(submit.body.toString());
  assert.equal(fake.requests("upload").length, 1, "the saved image was not uploaded");
  const [stored] = [...fake.files.keys()];
  assert.deepEqual(input, {
    prompt: "Describe the picture.",
    model: "google/gemini-3-pro-preview",
    reasoning: true,
    image_urls: [input.image_urls[0]],
  });
  assert.ok(input.image_urls[0].startsWith(`${fake.url}/files/${stored.split("/")[0]}/`), input.image_urls[0]);

  // The full-screen viewer shows the text as Markdown.
  await (await hoverButton(llm, "Fullscreen")).click();
  const viewer = await driver.wait(async () => (await driver.findElements(By.css("[data-testid='text-viewer'][role='dialog']")))[0], 5000, "no viewer");
  const heading = await driver.wait(async () => (await viewer.findElements(By.css(".markdown-prose h1")))[0], 5000, "no heading");
  assert.equal(await heading.getText(), "A fox");
  assert.match(await viewer.getText(), /<b>raw<\/b>/);
  assert.equal((await viewer.findElements(By.css(".markdown-prose b"))).length, 0);

  // A relative link does nothing; the web link opens in the default application.
  const start = await driver.getCurrentUrl();
  await (await viewer.findElement(By.linkText("home"))).click();
  await (await viewer.findElement(By.linkText("the docs"))).click();
  let urls = [];
  await driver.wait(async () => (urls = await readRecordedUrls(recorded)).length > 0, 10000, "nothing was opened");
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual(await readRecordedUrls(recorded), [DOCS]);
  assert.equal(await driver.getCurrentUrl(), start);
  assert.equal((await driver.findElements(By.css("[data-testid='text-viewer']"))).length, 1, "the viewer was left");

  await driver.actions().sendKeys("\uE00C").perform(); // Escape
  await waitUntilGone(driver, By.css("[data-testid='text-viewer']"), 5000, "the viewer stayed open");
});
