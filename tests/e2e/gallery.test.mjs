// The gallery in the real app: outputs saved by the backend into
// Documents/Vellarion/Outputs and recorded in the real vellarion.db as
// auto-save records them; the panel lists, searches, deletes, reveals and
// hands its cards to the canvas. The image viewer and the clipboard copy,
// which the image node shows, run in the same page from the interface's
// sources.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, symlinkSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { By, Key, until } from "selenium-webdriver";
import {
  clickWhenReachable,
  createWorkflow,
  launchApp,
  makeHome,
  readStoredProjects,
  startFileManager,
  stopFileManager,
  tableStatements,
  waitForText,
  waitUntilGone,
} from "./harness.mjs";
import { bundleProbe } from "./interfaceProbe.mjs";

const DB = "sqlite:vellarion.db";
const generations = tableStatements("generationsTable.ts");
const MINUTE = 60_000;

let home;
let app;
let driver;
let images;
let clips;
let fileServer;
let fileBase;
let records;

// Real PNGs made with GStreamer, of sizes the clipboard test can tell apart.
function makeImages(folder) {
  mkdirSync(folder, { recursive: true });
  const files = {};
  for (const [name, width, height] of [
    ["fox", 64, 48],
    ["cat", 40, 30],
    ["bird", 32, 24],
  ]) {
    files[name] = path.join(folder, `${name}.png`);
    execFileSync("gst-launch-1.0", [
      "-q",
      ...`videotestsrc num-buffers=1 ! video/x-raw,width=${width},height=${height} ! pngenc ! filesink location=${files[name]}`.split(
        " ",
      ),
    ]);
  }
  return files;
}

// A short H.264/AAC MP4 and an MP3, made with GStreamer too.
function makeClips(folder) {
  const gst = (pipeline) => execFileSync("gst-launch-1.0", ["-q", ...pipeline.split(" ")]);
  const files = { video: path.join(folder, "clip.mp4"), audio: path.join(folder, "tone.mp3") };
  gst(
    "videotestsrc num-buffers=90 ! video/x-raw,width=160,height=120,framerate=30/1 ! " +
      "x264enc speed-preset=ultrafast ! h264parse ! mp4mux name=mux faststart=true ! " +
      `filesink location=${files.video} ` +
      "audiotestsrc num-buffers=130 ! audioconvert ! avenc_aac ! aacparse ! mux.",
  );
  gst(`audiotestsrc num-buffers=130 ! audioconvert ! lamemp3enc ! filesink location=${files.audio}`);
  return files;
}

const contentTypes = { ".png": "image/png", ".mp4": "video/mp4", ".mp3": "audio/mpeg" };

// Where the outputs are "generated": a loopback server of the files, by name.
function serveFiles(files) {
  const byName = new Map(Object.values(files).map((file) => [path.basename(file), file]));
  const server = createServer((req, res) => {
    const file = byName.get(path.basename(req.url));
    if (!file) return res.writeHead(404).end();
    res.writeHead(200, { "Content-Type": contentTypes[path.extname(file)] }).end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function sql(cmd, query, values = []) {
  const reply = await app.invoke(`plugin:sql|${cmd}`, { db: DB, query, values });
  assert.equal(reply.status, 200, `${query}: ${reply.body}`);
  return JSON.parse(reply.body);
}

// What auto-save does after a run: the backend saves the output, then the row goes in.
async function saveOutput({ output, prompt, modelId, mediaType, age }) {
  const reply = await app.invoke("save_generation_result", {
    req: {
      output_url: output,
      metadata: { prompt, model_id: modelId, workflow_snapshot: "{}", media_type: mediaType },
    },
  });
  assert.equal(reply.status, 200, reply.body);
  const saved = JSON.parse(reply.body);
  await sql("execute", generations.INSERT_GENERATION, [
    saved.generation_id,
    saved.file_path,
    prompt,
    modelId,
    "{}",
    mediaType,
    Date.now() - age,
  ]);
  return { id: saved.generation_id, filePath: saved.file_path, prompt, mediaType };
}

before(async () => {
  home = makeHome();
  images = makeImages(path.join(home.home, "Generated"));
  clips = makeClips(path.join(home.home, "Generated"));
  fileServer = await serveFiles({ ...images, ...clips });
  const base = (fileBase = `http://127.0.0.1:${fileServer.address().port}`);
  app = await launchApp(home);
  driver = app.driver;
  await createWorkflow(driver, "Gallery");

  assert.equal(JSON.parse((await app.invoke("plugin:sql|load", { db: DB })).body), DB);
  await sql("execute", generations.CREATE_GENERATIONS);
  records = {
    fox: await saveOutput({
      output: `${base}/fox.png`,
      prompt: "a red fox at dusk",
      modelId: "fal-ai/flux/dev",
      mediaType: "image",
      age: 3 * 60 * MINUTE,
    }),
    poem: await saveOutput({
      output: "The sea, the sea.\nAgain the sea.",
      prompt: "a poem about the sea",
      modelId: "openrouter/router",
      mediaType: "text",
      age: 2 * 60 * MINUTE,
    }),
    cat: await saveOutput({
      output: `${base}/cat.png`,
      prompt: "a CAT on a mat",
      modelId: "fal-ai/flux/schnell",
      mediaType: "image",
      age: 60 * MINUTE,
    }),
    bird: await saveOutput({
      output: `${base}/bird.png`,
      prompt: "a blue bird",
      modelId: "fal-ai/recraft/v3",
      mediaType: "image",
      age: 10 * MINUTE,
    }),
  };
});

after(async () => {
  await app?.quit();
  fileServer?.close();
  home?.remove();
});

const panel = () => driver.findElement(By.css("aside[aria-label='Gallery']"));

function cardIds() {
  return driver.executeScript(
    `return [...document.querySelectorAll("aside [data-testid='gallery-card']")]
       .map((card) => card.dataset.recordId);`,
  );
}

async function waitForCards(expected, message) {
  let seen;
  await driver.wait(
    async () => JSON.stringify((seen = await cardIds())) === JSON.stringify(expected),
    10000,
    `${message}: the gallery shows ${JSON.stringify(seen)}`,
  );
}

const countText = () => driver.findElement(By.css("[data-testid='gallery-count']")).getAttribute("textContent");
const card = (record) => driver.findElement(By.css(`[data-record-id="${record.id}"]`));
const idsOf = (...names) => names.map((name) => records[name].id);

async function openCardMenu(record) {
  await driver.actions().contextClick(await card(record)).perform();
  return driver.findElement(By.css("[role='menu']"));
}

async function chooseInMenu(record, item) {
  const menu = await openCardMenu(record);
  await menu.findElement(By.xpath(`.//button[normalize-space(.)='${item}']`)).click();
}

function mediaNodes() {
  return driver.executeScript(
    `return [...document.querySelectorAll(".react-flow__node-MediaUploadNode")].map((n) => n.dataset.id);`,
  );
}

// A drag from the card (its own dragstart handler fills the transfer) or of
// a payload made up elsewhere, dropped on the canvas at a window point. The
// events are made in the page: WebDriver cannot drive the web view's drags.
function dropOnCanvas({ from, text }, point) {
  return driver.executeScript(
    `const [card, text, x, y] = arguments;
     const data = new DataTransfer();
     if (card) card.dispatchEvent(new DragEvent("dragstart", { bubbles: true, cancelable: true, dataTransfer: data }));
     else data.setData("text/plain", text);
     const pane = document.querySelector(".react-flow__pane");
     const init = { bubbles: true, cancelable: true, clientX: x, clientY: y, dataTransfer: data };
     pane.dispatchEvent(new DragEvent("dragenter", init));
     const over = !pane.dispatchEvent(new DragEvent("dragover", init));
     const taken = !pane.dispatchEvent(new DragEvent("drop", init));
     if (card) card.dispatchEvent(new DragEvent("dragend", { bubbles: true, dataTransfer: data }));
     return { types: [...data.types], over, taken,
              payload: data.getData("application/vellarion-generation") };`,
    from ?? null,
    text ?? null,
    point.x,
    point.y,
  );
}

test("the gallery lists the saved outputs newest first, each card showing its file", async () => {
  assert.equal(await panel().getAttribute("data-open"), "false");
  await driver.findElement(By.css("button[title='Gallery']")).click();
  await waitForCards(idsOf("bird", "cat", "poem", "fox"), "newest first");
  assert.equal(await panel().getAttribute("data-open"), "true");
  assert.equal(await countText(), "4");

  // The images come through the asset scheme from the Outputs folder.
  await driver.wait(
    () =>
      driver.executeScript(
        `const images = [...document.querySelectorAll("aside [data-testid='gallery-card'] img")];
         return images.length === 3 && images.every((image) => image.complete && image.naturalWidth > 0);`,
      ),
    10000,
    "the image cards did not load their files",
  );
  // A card adds its prompt and age when the pointer first enters it (once
  // the panel has slid in and its cards stay where the pointer goes).
  await driver.wait(
    () => driver.executeScript("return document.querySelector(\"aside[aria-label='Gallery']\").getAnimations().length === 0"),
    5000,
  );
  for (const name of ["bird", "cat", "poem", "fox"]) {
    await driver.actions().move({ origin: await card(records[name]) }).perform();
  }
  let ages;
  await driver.wait(async () => {
    ages = await driver.executeScript(
      `return [...document.querySelectorAll("aside [data-testid='gallery-card']")]
         .map((card) => card.querySelector(".lucide-clock")?.nextElementSibling.textContent);`,
    );
    return ages.every((age) => age !== undefined);
  }, 5000);
  assert.deepEqual(ages, ["10m ago", "1h ago", "2h ago", "3h ago"]);
  // The text record has the placeholder face.
  assert.match(await card(records.poem).getAttribute("textContent"), /^Texttext/);
  // The search box has the focus once the panel has slid in.
  await driver.wait(
    () => driver.executeScript("return document.activeElement?.placeholder === 'Search by prompt or model…'"),
    5000,
  );
});

// The table was made and filled before the gallery first opened the history
// (in `before`), as an older version left it.
test("an existing history gains its index on time when opened, keeps its rows, and lists and searches along it", async () => {
  const dbFile = path.join(home.home, ".config", "app.vellarion.desktop", "vellarion.db");
  const sqlite3 = (query) => JSON.parse(execFileSync("sqlite3", ["-json", dbFile, query], { encoding: "utf8" }) || "[]");
  const indexes = sqlite3("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'generations' AND sql IS NOT NULL");
  assert.deepEqual(indexes, [{ name: "generations_created_at" }]);
  const ids = sqlite3("SELECT id FROM generations ORDER BY created_at DESC").map((row) => row.id);
  assert.deepEqual(ids, idsOf("bird", "cat", "poem", "fox"));
  // The app's own connection plans both statements along it.
  for (const [statement, values] of [
    [generations.LIST_GENERATIONS, [60, 0]],
    [generations.SEARCH_GENERATIONS, ["cat", 60, 0]],
  ]) {
    const plan = (await sql("select", `EXPLAIN QUERY PLAN ${statement}`, values)).map((step) => step.detail);
    assert.deepEqual(plan, ["SCAN generations USING INDEX generations_created_at"], statement);
  }
});

test("searching by prompt or model, without regard to case; an empty box lists all again", async () => {
  const box = await driver.findElement(By.css("input[placeholder='Search by prompt or model…']"));
  await box.sendKeys("cat");
  await waitForCards(idsOf("cat"), "prompt search");
  await box.sendKeys(Key.BACK_SPACE.repeat(3), "FLUX");
  await waitForCards(idsOf("cat", "fox"), "model search");
  await box.sendKeys(Key.BACK_SPACE.repeat(4));
  await waitForCards(idsOf("bird", "cat", "poem", "fox"), "cleared search");
});

test("a card's details; Escape returns to the grid", async () => {
  await clickWhenReachable(driver, await card(records.cat));
  await waitForText(driver, "Details");
  await waitForText(driver, "a CAT on a mat");
  await waitForText(driver, "fal-ai/flux/schnell");
  await waitForText(driver, records.cat.filePath, { tag: "span" });
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitForText(driver, "Gallery");
  await waitForCards(idsOf("bird", "cat", "poem", "fox"), "back in the grid");
});

test("an image card dragged onto the canvas becomes a media-upload node; a text card or a made-up payload does not", async () => {
  const [width, height] = await driver.executeScript("return [innerWidth, innerHeight]");
  const point = { x: Math.round(width * 0.7), y: Math.round(height * 0.5) };

  const dragged = await dropOnCanvas({ from: await card(records.bird) }, point);
  assert.deepEqual(dragged.types.sort(), ["application/vellarion-generation", "text/plain"]);
  assert.deepEqual(JSON.parse(dragged.payload), {
    id: records.bird.id,
    filePath: records.bird.filePath,
    prompt: "a blue bird",
    modelId: "fal-ai/recraft/v3",
    workflowJson: "{}",
    mediaType: "image",
    createdAt: JSON.parse(dragged.payload).createdAt,
  });
  assert.deepEqual([dragged.over, dragged.taken], [true, true]);
  let nodeId;
  await driver.wait(async () => ([nodeId] = await mediaNodes()).length === 1 && nodeId, 10000, "no node");
  const image = await driver.wait(
    async () => (await driver.findElements(By.css(`.react-flow__node[data-id="${nodeId}"] img`)))[0],
    10000,
  );
  await driver.wait(() => driver.executeScript("return arguments[0].naturalWidth > 0", image), 10000);
  let data;
  await driver.wait(
    async () => {
      const stored = await readStoredProjects(driver);
      data = stored.projects.find((p) => p.name === "Gallery")?.nodes.find((n) => n.id === nodeId)?.data;
      return data !== undefined;
    },
    10000,
    "the node was not saved",
  );
  assert.deepEqual(
    [data.runState, data.outputType, data.fileName, data.mimeType, data.mediaUrl, data.replicateUrl],
    ["success", "image", path.basename(records.bird.filePath), "image/png", records.bird.filePath, records.bird.filePath],
  );

  const text = await dropOnCanvas({ from: await card(records.poem) }, { x: point.x, y: point.y + 150 });
  assert.equal(text.taken, true);

  // Another program's drag naming a real image outside Documents, plainly,
  // through ".." and through a link under Documents: refused, and said so.
  const secret = path.join(home.home, "private.png");
  execFileSync("cp", [images.fox, secret]);
  const link = path.join(home.documents, "private-link.png");
  symlinkSync(secret, link);
  for (const filePath of [secret, path.join(home.documents, "..", "private.png"), link]) {
    const forged = `vellarion-generation:${JSON.stringify({ id: "x", filePath, mediaType: "image" })}`;
    assert.equal((await dropOnCanvas({ text: forged }, { x: point.x, y: point.y - 150 })).taken, true);
    await waitForText(driver, `Only files saved under Documents can be placed on the canvas, not ${filePath}`);
  }
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual(await mediaNodes(), [nodeId]);
});

test("Delete in a card's menu removes the history row and leaves the file", async () => {
  await chooseInMenu(records.fox, "Delete");
  await waitForCards(idsOf("bird", "cat", "poem"), "after the delete");
  assert.equal(await countText(), "3");
  assert.ok(existsSync(records.fox.filePath), "the file stays on disk");
  const rows = await sql("select", "SELECT id FROM generations ORDER BY created_at DESC");
  assert.deepEqual(
    rows.map((row) => row.id),
    idsOf("bird", "cat", "poem"),
  );
});

test("Show in Folder and the details' path show the file in the file manager; a failure is told", async () => {
  const shownLog = path.join(home.home, "file-manager.txt");
  const manager = await startFileManager(shownLog);
  const shown = () => (existsSync(shownLog) ? readFileSync(shownLog, "utf8").split("\n").filter(Boolean) : []);
  try {
    await chooseInMenu(records.cat, "Show in Folder");
    await driver.wait(() => shown().length === 1, 10000, "the file manager was not asked");
    await clickWhenReachable(driver, await card(records.bird));
    await (await waitForText(driver, records.bird.filePath, { tag: "span" })).click();
    await driver.wait(() => shown().length === 2, 10000, "the details' path revealed nothing");
    assert.deepEqual(shown(), [
      `ShowItems ${pathToFileURL(records.cat.filePath).href}`,
      `ShowItems ${pathToFileURL(records.bird.filePath).href}`,
    ]);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitForText(driver, "Gallery");

    // A saved file that was moved away: the error toast names it.
    rmSync(records.poem.filePath);
    await chooseInMenu(records.poem, "Show in Folder");
    await waitForText(driver, "Reveal Failed");
    await waitForText(driver, `File not found: ${records.poem.filePath}`);
    assert.equal(shown().length, 2);
  } finally {
    await stopFileManager(manager);
  }
});

test("Escape in the grid closes the panel, which opens again on the grid", async () => {
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await driver.wait(async () => (await panel().getAttribute("data-open")) === "false", 5000);
  await driver.findElement(By.css("button[title='Gallery']")).click();
  await driver.wait(async () => (await panel().getAttribute("data-open")) === "true", 5000);
  await waitForCards(idsOf("bird", "cat", "poem"), "reopened");
});

test("the gallery slides in and out; drawn without a GPU it is opaque as it slides in", async () => {
  // Toggles the panel and gives what it animates, read as the change lands.
  const toggled = (open) =>
    driver.executeAsyncScript(
      `const [open, done] = arguments;
       const panel = document.querySelector("aside[aria-label='Gallery']");
       const landed = new MutationObserver(() => {
         if (panel.dataset.open !== String(open)) return;
         landed.disconnect();
         done(panel.getAnimations().map((a) => a.transitionProperty).sort());
       });
       landed.observe(panel, { attributes: true });
       document.querySelector("button[title='Gallery']").click();`,
      open,
    );
  const settled = () =>
    driver.wait(
      () => driver.executeScript("return document.querySelector(\"aside[aria-label='Gallery']\").getAnimations().length === 0"),
      5000,
      "the panel kept moving",
    );
  assert.equal(await driver.executeScript("return document.documentElement.dataset.rendering"), "software");
  assert.equal(await panel().getAttribute("data-open"), "true");
  await settled();
  assert.deepEqual(await toggled(false), ["opacity", "translate"]);
  await settled();
  assert.deepEqual(await toggled(true), ["translate"]);
  await settled();
  await waitForCards(idsOf("bird", "cat", "poem"), "reopened");
});

test("Escape with a card's menu open closes the menu only; the panel's Escape ladder goes on after", async () => {
  await openCardMenu(records.cat);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitUntilGone(driver, By.css("[role='menu']"), 5000, "the menu stayed");
  await waitUntilGone(driver, By.css("[data-testid='gallery-menu-layer']"), 5000);
  assert.equal(await panel().getAttribute("data-open"), "true");

  await clickWhenReachable(driver, await card(records.cat));
  await waitForText(driver, "Details");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitForCards(idsOf("bird", "cat", "poem"), "back in the grid");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await driver.wait(async () => (await panel().getAttribute("data-open")) === "false", 5000, "the panel stayed open");
});

test("copying a saved image puts it on the clipboard; the viewer zooms with the wheel and closes on Escape", async () => {
  const code = await bundleProbe(`
    import { createElement } from "react";
    import { createRoot } from "react-dom/client";
    import { Toaster } from "sonner";
    import { copyImageToClipboard, ImageLightbox } from "./gallery/index.ts";
    import { toWebviewSrc } from "./media/index.ts";

    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const show = (lightbox) =>
      root.render(createElement("div", null, createElement(Toaster, { theme: "dark" }), lightbox));
    show(null);
    window.__galleryProbe = {
      copyImageToClipboard,
      openLightbox(path) {
        show(createElement(ImageLightbox, { src: toWebviewSrc(path), onClose: () => show(null) }));
      },
    };
  `);
  await driver.executeScript(code);

  const copy = (value) =>
    driver.executeAsyncScript(
      "const [value, done] = arguments; window.__galleryProbe.copyImageToClipboard(value).then(done);",
      value,
    );
  assert.equal(await copy(records.bird.filePath), true);
  await waitForText(driver, "Copied to Clipboard");
  const pasted = spawnSync("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { timeout: 10000 });
  assert.equal(pasted.status, 0, String(pasted.stderr));
  // Width and height from the IHDR chunk: the bird's 32 by 24.
  assert.deepEqual([pasted.stdout.readUInt32BE(16), pasted.stdout.readUInt32BE(20)], [32, 24]);

  // An output not saved yet is a web address: refused with the reason.
  assert.equal(await copy("https://v3.fal.media/files/bird.png"), false);
  await waitForText(driver, "Copy Failed");
  await waitForText(driver, "The image is not saved yet: it can be copied once it is saved.");

  const viewport = () => driver.findElement(By.css(".react-flow__viewport")).getAttribute("style");
  const before = await viewport();
  await driver.executeScript("window.__galleryProbe.openLightbox(arguments[0])", records.cat.filePath);
  // React draws the viewer in a later task.
  const image = await driver.wait(until.elementLocated(By.css("img[alt='Fullscreen preview']")), 5000);
  await driver.wait(() => driver.executeScript("return arguments[0].naturalWidth === 40", image), 10000);
  await driver.executeScript(
    `for (let i = 0; i < 3; i++)
       arguments[0].dispatchEvent(new WheelEvent("wheel", { deltaY: 100, bubbles: true, cancelable: true }));`,
    image,
  );
  await waitForText(driver, "73%");
  assert.equal(await viewport(), before, "the canvas below did not zoom");
  await image.click();
  assert.equal((await driver.findElements(By.css("img[alt='Fullscreen preview']"))).length, 1);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitUntilGone(driver, By.css("img[alt='Fullscreen preview']"), 5000);
});

// Opens the panel anew, which fetches the records saved meanwhile.
async function reopenGallery() {
  const toggle = () => driver.findElement(By.css("button[title='Gallery']")).click();
  const isOpen = async () => (await panel().getAttribute("data-open")) === "true";
  if (await isOpen()) {
    await toggle();
    await driver.wait(async () => !(await isOpen()), 5000, "the panel stays open");
  }
  await toggle();
  await driver.wait(isOpen, 5000, "the panel does not open");
}

// Plays a player of the details view and waits for its time to move on.
async function assertPlays(player, what) {
  await driver.executeScript("arguments[0].play()", player);
  await driver.wait(
    async () => Number(await driver.executeScript("return arguments[0].currentTime", player)) > 0.5,
    30000,
    `the details' ${what} player does not play`,
  );
  assert.equal(await driver.executeScript("return arguments[0].error", player), null);
}

test("saved video and audio play from the media server: the video card shows its first frame, the details play both", async () => {
  const video = await saveOutput({
    output: `${fileBase}/clip.mp4`,
    prompt: "waves on a shore",
    modelId: "fal-ai/kling-video/v2/master/text-to-video",
    mediaType: "video",
    age: MINUTE,
  });
  const audio = await saveOutput({
    output: `${fileBase}/tone.mp3`,
    prompt: "a clear tone",
    modelId: "fal-ai/stable-audio",
    mediaType: "audio",
    age: 2 * MINUTE,
  });
  await reopenGallery();
  await waitForCards([video.id, audio.id, ...idsOf("bird", "cat", "poem")], "with the new records");
  const served = /^http:\/\/127\.0\.0\.1:\d+\/%2F/;

  const cardVideo = await card(video).findElement(By.css("video"));
  await driver.wait(
    () => driver.executeScript("return arguments[0].videoWidth > 0", cardVideo),
    20000,
    "the video card shows no frame",
  );
  assert.match(await cardVideo.getAttribute("src"), served);
  assert.deepEqual(
    await driver.executeScript("return [arguments[0].videoWidth, arguments[0].videoHeight]", cardVideo),
    [160, 120],
  );

  await clickWhenReachable(driver, await card(video));
  await waitForText(driver, "waves on a shore");
  const detailsVideo = await driver.findElement(By.css("aside video[controls]"));
  assert.match(await detailsVideo.getAttribute("src"), served);
  await assertPlays(detailsVideo, "video");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitForCards([video.id, audio.id, ...idsOf("bird", "cat", "poem")], "back in the grid");

  await clickWhenReachable(driver, await card(audio));
  await waitForText(driver, "a clear tone");
  const detailsAudio = await driver.findElement(By.css("aside audio[controls]"));
  assert.match(await detailsAudio.getAttribute("src"), served);
  await assertPlays(detailsAudio, "audio");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitForText(driver, "Gallery");
});
