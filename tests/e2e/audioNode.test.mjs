// The audio node in the real app against the loopback fake of Fal: a speech
// run whose MP3 is saved, recorded and plays on the node; a run of the
// curated voice clone model, whose voice is saved under a name into the
// voice library and then shown as saved; a merge model imported from the
// fake registry, into whose list input two saved speeches are wired and
// sent together.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, afterEach, before, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { startFalRegistry } from "./fakes/falRegistry.mjs";
import { startFalSession } from "./falSession.mjs";
import { canvasActions, nodeCss } from "./canvasActions.mjs";
import { clickText, pickOnlyModelCard, waitForText, waitUntilGone } from "./harness.mjs";

const FAL_KEY = "fal-e2e-audio-key";
const WORKFLOW = "Voices";
const DB = "sqlite:vellarion.db";
const VOICE_ID = "VellarionClone20260309a1";

let fake;
let registry;
let session;
let app;
let driver;
const canvas = canvasActions({ get driver() { return driver; } }, WORKFLOW);

before(async () => {
  registry = await startFalRegistry({ key: FAL_KEY });
  session = await startFalSession({ key: FAL_KEY, workflow: WORKFLOW });
  ({ fake, app, driver } = session);
});

after(async () => {
  await session?.close();
  await registry?.close();
});

afterEach(() => {
  assert.deepEqual(fake.violations, [], "the web view would have blocked a request");
  fake.reset();
});

async function sql(query) {
  await app.invoke("plugin:sql|load", { db: DB });
  const reply = await app.invoke("plugin:sql|select", { db: DB, query, values: [] });
  assert.equal(reply.status, 200, `${query}: ${reply.body}`);
  return JSON.parse(reply.body);
}

const { waitForData } = canvas;
const addAudioNode = (dx, dy) => canvas.addNode("a", "AudioNode", dx, dy);

async function runWithPrompt(id, prompt, { toast } = {}) {
  await (await driver.findElement(nodeCss(id, "textarea[aria-label='Prompt']"))).sendKeys(prompt);
  await (await driver.findElement(nodeCss(id, "button[title='Run']"))).click();
  // The toast shows for 2 s from the save, while the project is stored 600 ms
  // after it: looked for first, so that a slow machine does not miss it.
  if (toast) await waitForText(driver, toast, { timeout: 20000 });
  return waitForData(id, (d) => d?.lastSavedPath, "the audio was not saved");
}

test("a speech node runs, its MP3 is saved and recorded, and it plays", async () => {
  const url = fake.addMp3("out/speech.mp3");
  fake.nextJob({ polls: ["IN_PROGRESS"], result: { audio: { url, content_type: "audio/mpeg" }, duration_ms: 3000 } });
  const id = await addAudioNode(-500, -300);
  const data = await runWithPrompt(id, "Hello from Vellarion", { toast: "Audio Saved" });

  const [submit] = fake.requests("submit");
  assert.equal(submit.path, "/queue/fal-ai/minimax/speech-2.8-hd");
  assert.deepEqual(JSON.parse(submit.body.toString()), { prompt: "Hello from Vellarion" });
  assert.equal(data.runState, "success");
  assert.equal(data.lastOutputUrl, data.lastSavedPath);
  assert.match(data.lastSavedPath, /\.mp3$/);
  assert.ok(readFileSync(data.lastSavedPath).equals(fake.files.get("out/speech.mp3").bytes));
  assert.deepEqual(await sql("SELECT file_path, prompt, model_id, media_type FROM generations"), [
    {
      file_path: data.lastSavedPath,
      prompt: "Hello from Vellarion",
      model_id: "fal-ai/minimax/speech-2.8-hd",
      media_type: "audio",
    },
  ]);

  // The saved file plays through the media server.
  const audio = await driver.findElement(nodeCss(id, "audio[data-testid='audio-output']"));
  await driver.wait(async () => /^http:\/\/127\.0\.0\.1:\d+\/%2F/.test(await audio.getAttribute("src")), 10000);
  await driver.findElement(nodeCss(id, "[data-testid='saved-mark']"));
  await (await driver.findElement(nodeCss(id, "button[title='Play']"))).click();
  await driver.wait(
    async () => Number(await driver.executeScript("return arguments[0].currentTime", audio)) > 0.5,
    20000,
    "the audio does not play",
  );
  await driver.findElement(nodeCss(id, "button[title='Pause']"));
  // No voice line for a speech model.
  assert.equal((await driver.findElements(nodeCss(id, "[data-testid='voice-line']"))).length, 0);
});

test("the curated clone model's voice is saved into the voice library", async () => {
  const url = fake.addMp3("out/preview.mp3");
  // The MiniMax clone model's reply on Fal: the new voice's id and a preview.
  fake.nextJob({ polls: ["IN_PROGRESS"], result: { custom_voice_id: VOICE_ID, audio: { url, content_type: "audio/mpeg" } } });
  const id = await addAudioNode(-100, -300);
  await (await driver.findElement(nodeCss(id, "[data-testid='model-menu']"))).click();
  await clickText(driver, "MiniMax Voice Clone", { tag: "span" });
  await waitForData(id, (d) => d?.model?.id === "fal-ai/minimax/voice-clone", "the model did not change");

  const data = await runWithPrompt(id, "This is my voice");
  assert.equal(fake.requests("submit")[0].path, "/queue/fal-ai/minimax/voice-clone");
  assert.equal(data.voiceId, VOICE_ID);
  assert.equal(data.voiceName, null);

  const line = await driver.findElement(nodeCss(id, "[data-testid='voice-line']"));
  const shownId = await line.findElement(By.css("[data-testid='voice-id']"));
  assert.equal(await shownId.getAttribute("textContent"), VOICE_ID);
  assert.ok(await shownId.isDisplayed(), "the voice id is not shown");
  await (await line.findElement(By.xpath(".//button[normalize-space(.)='Save']"))).click();
  const field = await driver.wait(
    async () => (await driver.findElements(By.css("input[placeholder='e.g. John - Clean']")))[0],
    5000,
    "no Save Voice dialog",
  );
  assert.equal(await field.getAttribute("value"), "Voice Vellar");
  await field.clear();
  await field.sendKeys("Narrator - Clean");
  await clickText(driver, "Save Voice", { tag: "button" });

  await waitForText(driver, "Saved: Narrator - Clean");
  assert.equal(
    (await driver.findElements(By.css("input[placeholder='e.g. John - Clean']"))).length,
    0,
    "the dialog stayed open",
  );
  await waitForData(id, (d) => d?.voiceName === "Narrator - Clean", "the node did not take the name");

  // In the library, with the saved preview, and in the history.
  const voices = await sql("SELECT name, voice_id, preview_url FROM voice_profiles");
  assert.deepEqual(voices, [{ name: "Narrator - Clean", voice_id: VOICE_ID, preview_url: data.lastSavedPath }]);
  const rows = await sql("SELECT model_id, media_type FROM generations ORDER BY created_at");
  assert.deepEqual(rows.at(-1), { model_id: "fal-ai/minimax/voice-clone", media_type: "audio" });
  assert.equal(path.extname(data.lastSavedPath), ".mp3");
});

// Picks a model in the Fal model browser opened from the add-node panel; gives the new node's id.
async function importFalModel(kind, query, endpointId) {
  const before = await canvas.nodeIds(kind);
  await (await driver.findElement(By.css("button[title='Add Node']"))).click();
  await clickText(driver, "Import Model from Fal", { tag: "span" });
  await (await driver.wait(until.elementLocated(By.css("[role='dialog'] input")), 10000)).sendKeys(query);
  // The card of the search's own answer: the first page, drawn before it, is replaced.
  await driver.wait(() => registry.searches().some((r) => r.query.q === query), 10000, "no search was made");
  await pickOnlyModelCard(driver, endpointId);
  await waitUntilGone(driver, By.css("[role='dialog']"), 10000);
  return canvas.newNode(kind, before);
}

test("two saved speeches wired into an imported merge model's list input go as a list of both", async () => {
  const speeches = [];
  for (const [name, dx] of [["one", -500], ["two", -100]]) {
    const url = fake.addMp3(`out/${name}.mp3`);
    fake.nextJob({ polls: ["IN_PROGRESS"], result: { audio: { url, content_type: "audio/mpeg" } } });
    const id = await addAudioNode(dx, 150);
    const data = await runWithPrompt(id, `Speech ${name}`);
    speeches.push({ id, file: data.lastSavedPath });
  }

  const merge = await importFalModel("AudioNode", "merge-audios", "fal-ai/ffmpeg-api/merge-audios");
  await canvas.moveNode(merge, 450, 0);
  await driver.wait(
    until.elementLocated(nodeCss(merge, "[data-handleid='port:audio_urls']")),
    10000,
    "the merge node has no list input",
  );
  // Drawn second first: the list follows the order the edges were drawn in.
  const [one, two] = speeches;
  await canvas.connect(two.id, merge, "audio_urls");
  await canvas.connect(one.id, merge, "audio_urls");

  const merged = fake.addMp3("out/merged.mp3");
  fake.nextJob({ polls: ["IN_PROGRESS"], result: { audio: { url: merged, content_type: "audio/mpeg" } } });
  await (await canvas.runButton(merge)).click();
  await waitForData(merge, (d) => d?.lastSavedPath, "the merged audio was not saved");

  // Each saved file uploaded, and both sent, under the one key.
  const storedUrl = (file) => {
    const key = [...fake.files.keys()].find((k) => k.endsWith(`/${path.basename(file)}`));
    assert.ok(key, `${file} was not uploaded`);
    assert.ok(fake.files.get(key).bytes.equals(readFileSync(file)), `storage got other bytes than ${file}`);
    return `${fake.url}/files/${key.split("/")[0]}/${encodeURIComponent(path.basename(file))}`;
  };
  // The speeches' runs uploaded nothing: these are the merge run's.
  assert.equal(fake.requests("initiate").length, 2);
  const submit = fake.requests("submit").at(-1);
  assert.equal(submit.path, "/queue/fal-ai/ffmpeg-api/merge-audios");
  assert.deepEqual(JSON.parse(submit.body.toString()), { audio_urls: [storedUrl(two.file), storedUrl(one.file)] });
});
