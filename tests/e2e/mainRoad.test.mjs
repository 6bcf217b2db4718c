// The product's main road in the real app, as a user walks it, against the
// loopback fake of Fal: a typed text wired into an image node, the image into
// a video node and into a language model that reads it, and a speech node;
// each run shows its output on its node and is saved under
// Documents/Vellarion/Outputs and listed in the gallery; after a restart the
// workflow opens with its outputs; a cloned voice lands in the settings
// page's voice library.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import path from "node:path";
import { after, afterEach, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { canvasActions, databaseFile, dayFolder, nodeCss } from "./canvasActions.mjs";
import { startFalService } from "./fakes/falService.mjs";
import {
  clickText,
  createWorkflow,
  launchApp,
  makeHome,
  waitForText,
  waitUntilGone,
} from "./harness.mjs";
import { startPrivateKeyring, storeFalKey } from "./privateKeyring.mjs";

const WORKFLOW = "Main road";
const DESCRIPTION = "# A fox\n\nA red fox stands in **fresh snow**.";
const VOICE_ID = "VellarionNarrator01";

let fake;
let home;
let stopKeyring;
const session = { app: null, driver: null };
const canvas = canvasActions(session, WORKFLOW);
const driver = () => session.driver;
// The nodes of the workflow, by role.
const nodes = {};

async function start() {
  session.app = await launchApp(home);
  session.driver = session.app.driver;
  await session.driver.manage().window().setRect({ x: 0, y: 0, width: 1920, height: 1080 });
}

before(async () => {
  fake = await startFalService();
  home = makeHome();
  stopKeyring = startPrivateKeyring(home);
  await start();
  await storeFalKey(session.app, "fal-e2e-main-road");
  await createWorkflow(driver(), WORKFLOW);
});

after(async () => {
  await session.app?.quit();
  stopKeyring?.();
  home?.remove();
  await fake?.close();
});

afterEach(() => {
  assert.deepEqual(fake.violations, [], "the web view would have blocked a request");
});

const outputsToday = () => path.join(home.documents, "Vellarion", "Outputs", dayFolder());
const history = (query) =>
  JSON.parse(execFileSync("sqlite3", ["-json", databaseFile(home), query], { encoding: "utf8" }) || "[]");
const submitted = () => fake.requests("submit").map((r) => ({ path: r.path, input: JSON.parse(r.body.toString()) }));

async function runAndWaitForSave(id, what) {
  await canvas.select(id);
  await (await canvas.runButton(id)).click();
  const data = await canvas.waitForData(id, (d) => d?.runState === "success" && d.lastSavedPath, `the ${what} was not saved`);
  assert.equal(path.dirname(data.lastSavedPath), outputsToday(), `the ${what} is not in today's outputs`);
  assert.ok(existsSync(data.lastSavedPath), `the ${what}'s file is missing`);
  return data;
}

async function assertPlays(element, message) {
  await driver().wait(
    async () => driver().executeScript("return arguments[0].readyState >= 2 && arguments[0].currentTime > 0.5", element),
    20000,
    message,
  );
}

const imageShown = (id) =>
  driver().wait(
    async () => {
      const [picture] = await driver().findElements(nodeCss(id, "img[alt='Generated output']"));
      return picture && (await driver().executeScript("return arguments[0].complete && arguments[0].naturalWidth === 1", picture));
    },
    10000,
    "the image is not shown on its node",
  );

test("a typed text makes an image, the image a video", async () => {
  nodes.typed = await canvas.addNode("t", "TextNode", -800, -420);
  await (await driver().findElement(nodeCss(nodes.typed, "[data-testid='mode-toggle']"))).click();
  await (await driver().findElement(nodeCss(nodes.typed, "textarea[data-testid='node-text']"))).sendKeys("A red fox in the snow");
  await canvas.waitForData(nodes.typed, (d) => d?.text === "A red fox in the snow", "the text was not written");

  nodes.image = await canvas.addNode("i", "ImageNode", -350, -420);
  await canvas.connect(nodes.typed, nodes.image, "prompt");
  await runAndWaitForSave(nodes.image, "image");
  assert.deepEqual(submitted(), [{ path: "/queue/fal-ai/nano-banana-pro", input: { prompt: "A red fox in the snow" } }]);
  await imageShown(nodes.image);

  fake.reset();
  const clip = fake.addMp4("out/fox.mp4");
  fake.nextJob({ polls: ["IN_PROGRESS"], result: { video: { url: clip, content_type: "video/mp4" } } });
  nodes.video = await canvas.addNode("v", "VideoNode", 100, -420);
  await canvas.connect(nodes.image, nodes.video, "image_url");
  await canvas.typePrompt(nodes.video, "the fox runs");
  const video = await runAndWaitForSave(nodes.video, "video");
  assert.match(video.lastSavedPath, /\.mp4$/);
  // The saved image went up to storage and was sent to the image-to-video endpoint.
  const [{ path: endpoint, input }] = submitted();
  assert.equal(endpoint, "/queue/fal-ai/kling-video/o3/standard/image-to-video");
  assert.equal(input.prompt, "the fox runs");
  assert.ok(String(input.image_url).startsWith(`${fake.url}/files/`), JSON.stringify(input));

  const player = await driver().findElement(nodeCss(nodes.video, "[data-testid='video-preview'] video"));
  await driver().wait(async () => /^http:\/\/127\.0\.0\.1:\d+\//.test(await player.getAttribute("src")), 10000);
  await (await driver().findElement(nodeCss(nodes.video, "button[title='Play']"))).click();
  await assertPlays(player, "the video does not play on its node");
  await driver().executeScript("arguments[0].pause()", player);
});

test("a language model reads the image and answers in Markdown", async () => {
  fake.reset();
  fake.nextJob({ polls: ["IN_QUEUE", "IN_PROGRESS"], result: { output: DESCRIPTION, reasoning: null } });
  nodes.llm = await canvas.addNode("t", "TextNode", -350, 40);
  await canvas.connect(nodes.image, nodes.llm, "image_url");
  await canvas.typePrompt(nodes.llm, "Describe the picture.");
  const data = await runAndWaitForSave(nodes.llm, "answer");
  assert.equal(data.text, DESCRIPTION);
  const [{ path: endpoint, input }] = submitted();
  assert.equal(endpoint, "/queue/openrouter/router/vision");
  assert.equal(input.prompt, "Describe the picture.");
  assert.equal(input.image_urls.length, 1);

  await (await canvas.hoverButton(nodes.llm, "Fullscreen")).click();
  const viewer = await driver().wait(
    async () => (await driver().findElements(By.css("[data-testid='text-viewer'][role='dialog']")))[0],
    5000,
    "no text viewer",
  );
  // The renderer is loaded on first use.
  const heading = await driver().wait(async () => (await viewer.findElements(By.css(".markdown-prose h1")))[0], 10000, "no Markdown heading");
  assert.equal(await heading.getText(), "A fox");
  assert.equal(await (await viewer.findElement(By.css(".markdown-prose strong"))).getText(), "fresh snow");
  await driver().actions().sendKeys(Key.ESCAPE).perform();
  await waitUntilGone(driver(), By.css("[data-testid='text-viewer']"), 5000);
});

test("a speech node speaks, and every output is saved and in the gallery", async () => {
  fake.reset();
  const speech = fake.addMp3("out/speech.mp3");
  fake.nextJob({ polls: ["IN_PROGRESS"], result: { audio: { url: speech, content_type: "audio/mpeg" } } });
  nodes.speech = await canvas.addNode("a", "AudioNode", 100, 40);
  await canvas.typePrompt(nodes.speech, "Hello from the main road");
  const data = await runAndWaitForSave(nodes.speech, "speech");
  assert.match(data.lastSavedPath, /\.mp3$/);
  assert.equal(submitted()[0].path, "/queue/fal-ai/minimax/speech-2.8-hd");
  const audio = await driver().findElement(nodeCss(nodes.speech, "audio[data-testid='audio-output']"));
  await driver().wait(async () => /^http:\/\/127\.0\.0\.1:\d+\//.test(await audio.getAttribute("src")), 10000);
  await (await driver().findElement(nodeCss(nodes.speech, "button[title='Play']"))).click();
  await assertPlays(audio, "the speech does not play on its node");
  await (await driver().findElement(nodeCss(nodes.speech, "button[title='Pause']"))).click();

  // Four files today, four rows in the history, four cards.
  const saved = await Promise.all(
    ["image", "video", "llm", "speech"].map(async (role) => (await canvas.waitForData(nodes[role], (d) => d?.lastSavedPath, role)).lastSavedPath),
  );
  assert.deepEqual(readdirSync(outputsToday()).sort(), saved.map((file) => path.basename(file)).sort());
  const rows = history("SELECT id, file_path, media_type FROM generations ORDER BY created_at DESC");
  assert.deepEqual(rows.map((r) => r.file_path).sort(), [...saved].sort());
  assert.deepEqual(rows.map((r) => r.media_type).sort(), ["audio", "image", "text", "video"]);

  await (await driver().findElement(By.css("button[title='Gallery']"))).click();
  await driver().wait(
    async () =>
      JSON.stringify(
        await driver().executeScript(
          "return [...document.querySelectorAll(\"aside [data-testid='gallery-card']\")].map((card) => card.dataset.recordId);",
        ),
      ) === JSON.stringify(rows.map((r) => r.id)),
    10000,
    "the gallery does not list the four outputs newest first",
  );
  await driver().actions().sendKeys(Key.ESCAPE).perform();
  await driver().wait(
    async () => (await driver().findElement(By.css("aside[aria-label='Gallery']")).getAttribute("inert")) !== null,
    5000,
    "the gallery did not close",
  );
});

test("after a restart the workflow opens with its outputs", async () => {
  const before = await canvas.project();
  await session.app.quit();
  await start();
  const card = await waitForText(driver(), WORKFLOW);
  await waitForText(driver(), "5 nodes");
  await card.click();
  await driver().wait(async () => (await driver().findElements(By.css(".react-flow__node"))).length === 5, 10000, "the nodes are not back");
  const after = await canvas.project();
  assert.deepEqual(after.nodes.map((n) => [n.id, n.data.lastSavedPath ?? null]), before.nodes.map((n) => [n.id, n.data.lastSavedPath ?? null]));
  assert.deepEqual(after.edges, before.edges);

  await imageShown(nodes.image);
  const text = await driver().findElement(nodeCss(nodes.llm, "textarea[data-testid='node-text']"));
  assert.equal(await text.getAttribute("value"), DESCRIPTION);
  const player = await driver().findElement(nodeCss(nodes.video, "[data-testid='video-preview'] video"));
  await driver().wait(async () => /^http:\/\/127\.0\.0\.1:\d+\//.test(await player.getAttribute("src")), 10000, "the video is not back");
  const audio = await driver().findElement(nodeCss(nodes.speech, "audio[data-testid='audio-output']"));
  await driver().wait(async () => /^http:\/\/127\.0\.0\.1:\d+\//.test(await audio.getAttribute("src")), 10000, "the speech is not back");
});

test("a cloned voice is saved and found in the settings page's voice library", async () => {
  fake.reset();
  const preview = fake.addMp3("out/voice.mp3");
  fake.nextJob({ polls: ["IN_PROGRESS"], result: { custom_voice_id: VOICE_ID, audio: { url: preview, content_type: "audio/mpeg" } } });
  nodes.clone = await canvas.addNode("a", "AudioNode", 550, 40);
  await (await driver().findElement(nodeCss(nodes.clone, "[data-testid='model-menu']"))).click();
  await clickText(driver(), "MiniMax Voice Clone", { tag: "span" });
  await canvas.waitForData(nodes.clone, (d) => d?.model?.id === "fal-ai/minimax/voice-clone", "the model did not change");
  await canvas.typePrompt(nodes.clone, "This is my voice");
  const data = await runAndWaitForSave(nodes.clone, "voice preview");
  assert.equal(data.voiceId, VOICE_ID);

  const line = await driver().findElement(nodeCss(nodes.clone, "[data-testid='voice-line']"));
  await (await line.findElement(By.xpath(".//button[normalize-space(.)='Save']"))).click();
  const field = await driver().wait(
    async () => (await driver().findElements(By.css("input[placeholder='e.g. John - Clean']")))[0],
    5000,
    "no Save Voice dialog",
  );
  await field.clear();
  await field.sendKeys("Fox narrator");
  await clickText(driver(), "Save Voice", { tag: "button" });
  await waitForText(driver(), "Saved: Fox narrator");

  // Home, then Settings, as a user goes there.
  await (await driver().findElement(By.css("[title='Home']"))).click();
  await clickText(driver(), "Settings");
  await clickText(driver(), "Voice Library");
  const names = await driver().wait(
    async () => {
      const fields = await driver().findElements(By.css("input[aria-label='Voice name']"));
      const values = await Promise.all(fields.map((f) => f.getAttribute("value")));
      return values.includes("Fox narrator") && values;
    },
    10000,
    "the voice is not in the library",
  
  );
  assert.deepEqual(names, ["Fox narrator"]);
  await waitForText(driver(), VOICE_ID);
});
