// Running generator nodes in the real app against the loopback fake of the
// Fal queue and storage: an image node run from a typed prompt, its
// progress, its output shown, saved under Documents/Vellarion/Outputs and
// recorded in the history; a run stopped while it waits; a refused request's
// text on the node; a saved image wired into a second node, uploaded to
// storage and sent as its URL; a video node whose output plays in its
// preview and full screen; the image node's copy and full-screen view, and
// its copy refused while the output is not saved.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { after, afterEach, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { canvasActions, dayFolder, nodeCss } from "./canvasActions.mjs";
import { startFalSession } from "./falSession.mjs";
import { clickText, waitForText, waitUntilGone } from "./harness.mjs";

const FAL_KEY = "fal-e2e-run-key";
const WORKFLOW = "Runs";

let fake;
let home;
let session;
let app;
let driver;

before(async () => {
  session = await startFalSession({ key: FAL_KEY, workflow: WORKFLOW });
  ({ fake, home, app, driver } = session);
});

after(async () => {
  await session?.close();
});

afterEach(() => {
  assert.deepEqual(fake.violations, [], "the web view would have blocked a request");
  fake.reset();
});

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const canvas = canvasActions({ get driver() { return driver; } }, WORKFLOW);
const { waitForData, addNode, select, typePrompt, connect, hoverButton, runButton } = canvas;
const outputs = () => path.join(home.documents, "Vellarion", "Outputs");
const dbFile = () => path.join(home.home, ".config", "app.vellarion.desktop", "vellarion.db");
const sqlite3 = (query) => JSON.parse(execFileSync("sqlite3", ["-json", dbFile(), query], { encoding: "utf8" }) || "[]");

// A video element that has its picture and moves on once played.
async function assertPlays(video, message) {
  await driver.executeScript("arguments[0].play()", video);
  await driver.wait(
    async () =>
      driver.executeScript("return arguments[0].readyState >= 2 && arguments[0].currentTime > 0.5", video),
    20000,
    message,
  );
}

const stopButton = (id) => driver.findElement(nodeCss(id, "button[title='Stop']"));

let imageId;
let savedImage;

test("an image node runs from its prompt: progress, the image, saved and recorded", async () => {
  fake.nextJob({ polls: ["IN_QUEUE", "IN_PROGRESS", "IN_PROGRESS", "IN_PROGRESS", "IN_PROGRESS"] });
  imageId = await addNode("i", "ImageNode", -900, -460);
  await typePrompt(imageId, "a red fox in the snow");
  await (await runButton(imageId)).click();

  // Half way while the job runs.
  const bar = await driver.wait(
    async () => (await driver.findElements(nodeCss(imageId, "[data-testid='run-progress'] > div")))[0],
    10000,
    "no progress bar",
  );
  await driver.wait(async () => (await bar.getAttribute("style")).includes("width: 50%"), 10000, "progress not at half");

  // The toast shows for 2 s from the save, while the project is stored 600 ms
  // after it: looked for first, so that a slow machine does not miss it.
  await waitForText(driver, "Image Saved", { timeout: 20000 });
  const data = await waitForData(imageId, (d) => d?.lastSavedPath, "the output was not saved");
  assert.equal(data.runState, "success");
  assert.equal(data.progress, 1);
  assert.equal(data.lastOutputUrl, data.lastSavedPath);

  // The request as the queue saw it: the prompt, with the key.
  const [submit] = fake.requests("submit");
  assert.equal(submit.path, "/queue/fal-ai/nano-banana-pro");
  assert.equal(submit.headers.authorization, `Key ${FAL_KEY}`);
  assert.deepEqual(JSON.parse(submit.body.toString()), { prompt: "a red fox in the snow" });
  const statusTimes = fake.requests("status").map((r) => r.time);
  assert.equal(statusTimes.length, 6);
  for (let i = 1; i < statusTimes.length; i++) assert.ok(statusTimes[i] - statusTimes[i - 1] >= 450, "polled too fast");

  // The file, under today's folder, and its row.
  savedImage = data.lastSavedPath;
  assert.equal(path.dirname(savedImage), path.join(outputs(), dayFolder()));
  assert.match(path.basename(savedImage), /^\d{8}_\d{6}_[0-9a-f-]{36}\.png$/);
  assert.ok(readdirSync(path.dirname(savedImage)).includes(path.basename(savedImage)));
  const rows = sqlite3("SELECT file_path, prompt, model_id, media_type, workflow_json FROM generations");
  assert.deepEqual(rows, [
    {
      file_path: savedImage,
      prompt: "a red fox in the snow",
      model_id: "fal-ai/nano-banana-pro",
      media_type: "image",
      workflow_json: "{}",
    },
  ]);

  // The node shows the saved file, with its saved mark.
  const picture = await driver.findElement(nodeCss(imageId, "img[alt='Generated output']"));
  await driver.wait(async () => (await picture.getAttribute("src")).startsWith("asset://"), 10000);
  await driver.wait(async () => Number(await picture.getAttribute("naturalWidth")) === 1, 10000, "the image did not load");
  await driver.findElement(nodeCss(imageId, "[data-testid='saved-mark']"));
});

test("a run stopped while its job waits goes idle, and its polling stops", async () => {
  fake.nextJob({ polls: Array(200).fill("IN_QUEUE") });
  const id = await addNode("i", "ImageNode", -540, -460);
  await typePrompt(id, "waiting");
  await (await runButton(id)).click();
  await driver.wait(async () => fake.requests("status").length >= 2, 10000, "no polling");
  await (await stopButton(id)).click();
  const data = await waitForData(id, (d) => d?.runState === "idle", "the node did not stop");
  assert.equal(data.errorMessage, "Cancelled by user");
  assert.equal(data.progress, 0);
  await waitForText(driver, "Cancelled by user");
  const polled = fake.requests("status").length;
  await pause(1500);
  assert.ok(fake.requests("status").length <= polled + 1, "the polling went on after the stop");
  assert.equal(fake.requests("result").length, 0);
  await driver.findElement(nodeCss(id, "button[title='Run']"));
});

test("a refused request shows its formatted reason on the node", async () => {
  fake.replyNext("submit", {
    status: 422,
    json: {
      detail: [
        { loc: ["body", "prompt"], msg: "String should have at most 5 characters", type: "string_too_long" },
        { loc: ["body", "image_urls", 0], type: "content_policy_violation" },
      ],
    },
  });
  const [id] = (await canvas.nodeIds("ImageNode")).filter((n) => n !== imageId).slice(-1);
  await select(id);
  await (await runButton(id)).click();
  const text = "prompt: String should have at most 5 characters | Content policy violation (image_urls)";
  const data = await waitForData(id, (d) => d?.runState === "error", "the node did not fail");
  assert.equal(data.errorMessage, text);
  const line = await driver.findElement(nodeCss(id, "[data-testid='run-error']"));
  // The line is cut to one line; its whole text is there.
  assert.ok(await line.isDisplayed());
  assert.equal(await driver.executeScript("return arguments[0].innerText", line), text);
  assert.equal(fake.requests("submit").length, 1, "a 422 is not repeated");
});

test("a saved image wired into a second node is uploaded to storage and sent as its URL", async () => {
  const second = await addNode("i", "ImageNode", -180, -460);
  await connect(imageId, second, "image_urls");
  await select(second);
  await typePrompt(second, "the same fox, at night");
  await (await runButton(second)).click();
  const data = await waitForData(second, (d) => d?.lastSavedPath, "the second run was not saved");
  assert.equal(data.runState, "success");

  assert.equal(fake.requests("initiate").length, 1);
  const [initiate] = fake.requests("initiate");
  const asked = JSON.parse(initiate.body.toString());
  assert.equal(asked.file_name, path.basename(savedImage));
  assert.equal(asked.content_type, "image/png");
  const [upload] = fake.requests("upload");
  assert.ok(upload.body.equals(readFileSync(savedImage)), "storage got other bytes than the saved file");
  const [stored] = [...fake.files.keys()];
  const fileUrl = `${fake.url}/files/${stored.split("/")[0]}/${encodeURIComponent(path.basename(savedImage))}`;

  const [submit] = fake.requests("submit");
  assert.equal(submit.path, "/queue/fal-ai/nano-banana-pro/edit");
  assert.deepEqual(JSON.parse(submit.body.toString()), {
    prompt: "the same fox, at night",
    image_urls: [fileUrl],
  });
  // The first node's thumbnail on the second.
  await driver.findElement(nodeCss(second, "img[alt='Reference 1']"));
});

test("a video node runs, and its output plays", async () => {
  const clip = path.join(home.home, "clip.mp4");
  execFileSync("gst-launch-1.0", [
    "-q",
    ..."videotestsrc num-buffers=90 ! video/x-raw,width=160,height=120,framerate=30/1 ! x264enc speed-preset=ultrafast ! h264parse ! mp4mux faststart=true !".split(" "),
    "filesink",
    `location=${clip}`,
  ]);
  const url = fake.addFile("out/clip.mp4", readFileSync(clip), "video/mp4");
  fake.nextJob({ polls: ["IN_PROGRESS"], result: { video: { url, content_type: "video/mp4" } } });

  const id = await addNode("v", "VideoNode", 180, -460);
  await typePrompt(id, "waves on a beach");
  await driver.actions().sendKeys(Key.ENTER).perform();
  await waitForText(driver, "Video Saved", { timeout: 20000 });
  const data = await waitForData(id, (d) => d?.lastSavedPath, "the video was not saved");
  assert.equal(fake.requests("submit")[0].path, "/queue/fal-ai/kling-video/o3/standard/text-to-video");
  assert.equal(path.dirname(data.lastSavedPath), path.join(outputs(), dayFolder()));
  assert.match(data.lastSavedPath, /\.mp4$/);
  assert.ok(readFileSync(data.lastSavedPath).equals(readFileSync(clip)));

  // It plays the saved file from the media server.
  const video = await driver.findElement(nodeCss(id, "[data-testid='video-preview'] video"));
  await driver.wait(async () => /^http:\/\/127\.0\.0\.1:\d+\/%2F/.test(await video.getAttribute("src")), 10000);
  await (await driver.findElement(nodeCss(id, "button[title='Play']"))).click();
  await driver.wait(
    async () => Number(await driver.executeScript("return arguments[0].currentTime", video)) > 0.5,
    20000,
    "the video does not play",
  );
  await driver.findElement(nodeCss(id, "button[title='Pause']"));
  assert.ok(await driver.executeScript("return arguments[0].readyState >= 2", video));
  // The clip is short: it may have ended by now, so it is paused from script.
  await driver.executeScript("arguments[0].pause()", video);
  await driver.wait(async () => (await driver.findElements(nodeCss(id, "button[title='Play']"))).length === 1, 5000);

  // Full screen: the same address in a player with its own controls.
  await (await hoverButton(id, "Fullscreen")).click();
  const large = await driver.wait(
    async () => (await driver.findElements(By.css("[role='dialog'] video")))[0],
    5000,
    "no full-screen player",
  );
  assert.equal(await large.getAttribute("src"), await video.getAttribute("src"));
  assert.notEqual(await large.getAttribute("controls"), null);
  await assertPlays(large, "the full-screen video does not play");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitUntilGone(driver, By.css("[role='dialog'] video"), 5000);
});

test("the saved image is copied to the clipboard and shown full screen", async () => {
  await (await hoverButton(imageId, "Copy to Clipboard")).click();
  await waitForText(driver, "Copied to Clipboard");
  const pasted = spawnSync("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { timeout: 10000 });
  assert.equal(pasted.status, 0, String(pasted.stderr));
  // Width and height from the IHDR chunk: the fake's 1 by 1.
  assert.deepEqual([pasted.stdout.readUInt32BE(16), pasted.stdout.readUInt32BE(20)], [1, 1]);

  await driver.actions().contextClick(await driver.findElement(nodeCss(imageId, "[data-testid='image-preview']"))).perform();
  await clickText(driver, "View Fullscreen");
  const large = await driver.findElement(By.css("img[alt='Fullscreen preview']"));
  assert.equal(await large.getAttribute("src"), "asset://localhost/" + encodeURIComponent(savedImage));
  await driver.wait(() => driver.executeScript("return arguments[0].naturalWidth === 1", large), 10000, "not loaded");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitUntilGone(driver, By.css("img[alt='Fullscreen preview']"), 5000);
});

test("an output not saved yet shows from its remote address, and its copy is refused", async () => {
  fake.replyNext("download", { status: 500, text: "gone" });
  const id = await addNode("i", "ImageNode", 540, 0);
  await typePrompt(id, "not kept");
  await (await runButton(id)).click();
  const data = await waitForData(id, (d) => d?.runState === "success", "the run did not succeed");
  assert.ok(data.lastOutputUrl.startsWith(`${fake.url}/files/out/`), data.lastOutputUrl);
  await driver.wait(async () => fake.requests("file").some((r) => !r.headers["user-agent"]), 10000, "no download");
  await pause(1500);
  assert.equal((await canvas.project()).nodes.find((n) => n.id === id).data.lastSavedPath, null);

  const picture = await driver.findElement(nodeCss(id, "img[alt='Generated output']"));
  assert.equal(await picture.getAttribute("src"), data.lastOutputUrl);
  await driver.wait(() => driver.executeScript("return arguments[0].naturalWidth === 1", picture), 10000);
  assert.equal((await driver.findElements(nodeCss(id, "[data-testid='saved-mark']"))).length, 0);
  await (await hoverButton(id, "Copy to Clipboard")).click();
  await waitForText(driver, "Copy Failed");
  await waitForText(driver, "The image is not saved yet: it can be copied once it is saved.");
});

test("keys pressed in the image viewer stay in it; after Escape, Delete removes the node it was opened from", async () => {
  // Each node's place on the canvas, and which are selected, as drawn.
  const drawn = () =>
    driver.executeScript(
      `return [...document.querySelectorAll(".react-flow__node")].map((n) =>
         [n.dataset.id, n.style.transform, n.classList.contains("selected")]);`,
    );
  // Whatever a key did to the canvas has been drawn once the next frames have.
  const settled = () =>
    driver.executeAsyncScript(
      "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done)));",
    );

  // The node's "Fullscreen" button opens the viewer and selects the node.
  await (await hoverButton(imageId, "Fullscreen")).click();
  const viewer = await driver.wait(
    async () => (await driver.findElements(By.css("img[alt='Fullscreen preview']")))[0],
    5000,
    "no viewer",
  );
  await settled();
  const before = await drawn();
  assert.deepEqual(
    before.filter(([, , selected]) => selected).map(([id]) => id),
    [imageId],
  );

  await driver
    .actions()
    .sendKeys(Key.DELETE, Key.BACK_SPACE, "i")
    .keyDown(Key.CONTROL)
    .sendKeys("z")
    .keyUp(Key.CONTROL)
    .perform();
  await settled();
  assert.deepEqual(await drawn(), before, "a key reached the canvas");
  assert.ok(await viewer.isDisplayed());
  // A modal dialog, holding the focus.
  assert.ok(
    await driver.executeScript(
      "return arguments[0].closest(\"[role='dialog']\")?.contains(document.activeElement) === true",
      viewer,
    ),
    "the focus is not in the viewer",
  );

  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitUntilGone(driver, By.css("img[alt='Fullscreen preview']"), 5000);
  await driver.actions().sendKeys(Key.DELETE).perform();
  const project = await driver.wait(
    async () => {
      const saved = await canvas.project();
      return !saved?.nodes.some((n) => n.id === imageId) && saved;
    },
    10000,
    "the node was not removed",
  );
  assert.deepEqual(
    project.nodes.map((n) => n.id).sort(),
    before.map(([id]) => id).filter((id) => id !== imageId).sort(),
  );
  assert.ok(!project.edges.some((e) => e.source === imageId || e.target === imageId), "its edges stayed");
});
