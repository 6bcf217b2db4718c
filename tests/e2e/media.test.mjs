// Media brought into a workflow through the real open dialog: an image, a
// video and an audio file, each into a media-upload node, copied into
// Documents/Vellarion/Uploads and shown or played by the web view (the video
// and audio through the loopback media server, which answers ranges).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { answerFileChooser } from "./fileChooser.mjs";
import {
  createWorkflow,
  dragBetween,
  launchApp,
  makeHome,
  readStoredProjects,
  waitUntilGone,
} from "./harness.mjs";

let home;
let app;
let driver;
let media;

// Real media files, made with GStreamer: a PNG, a 20 s H.264/AAC MP4 of
// about 10 MB (large enough that a seek near its end needs a new range) and
// a 3 s MP3.
function makeMedia(folder) {
  mkdirSync(folder, { recursive: true });
  const gst = (pipeline) => execFileSync("gst-launch-1.0", ["-q", ...pipeline.split(" ")]);
  const files = {
    image: path.join(folder, "photo.png"),
    video: path.join(folder, "clip.mp4"),
    audio: path.join(folder, "tone.mp3"),
  };
  gst(`videotestsrc num-buffers=1 ! video/x-raw,width=64,height=48 ! pngenc ! filesink location=${files.image}`);
  gst(
    "videotestsrc num-buffers=600 pattern=snow ! video/x-raw,width=320,height=240,framerate=30/1 ! " +
      "x264enc bitrate=4000 speed-preset=ultrafast ! h264parse ! mp4mux name=mux faststart=true ! " +
      `filesink location=${files.video} ` +
      "audiotestsrc num-buffers=900 ! audioconvert ! avenc_aac ! aacparse ! mux.",
  );
  gst(`audiotestsrc num-buffers=130 ! audioconvert ! lamemp3enc ! filesink location=${files.audio}`);
  return files;
}

before(async () => {
  home = makeHome();
  media = makeMedia(path.join(home.home, "Media"));
  // The web view's media source logs each request it makes and the status
  // of each reply: how the test sees the player's range requests.
  home.env.GST_DEBUG = "webkitwebsrc:5";
  home.env.GST_DEBUG_NO_COLOR = "1";
  app = await launchApp(home);
  driver = app.driver;
  await createWorkflow(driver, "Media");
});

after(async () => {
  await app?.quit();
  home?.remove();
});

const uploads = () => path.join(home.documents, "Vellarion", "Uploads");

function mediaNodeIds() {
  return driver.executeScript(
    `return [...document.querySelectorAll(".react-flow__node-MediaUploadNode")].map((n) => n.dataset.id);`,
  );
}

const inNode = (id, css) => By.css(`.react-flow__node[data-id="${id}"] ${css}`);

// Adds a media-upload node with its shortcut, imports `file` with its Upload
// button, and moves the node aside so that the next one has room.
async function importIntoNewNode(file, shown) {
  const before = await mediaNodeIds();
  await driver.actions().sendKeys("u").perform();
  let id;
  await driver.wait(
    async () => (id = (await mediaNodeIds()).find((n) => !before.includes(n))),
    10000,
    "no new media-upload node",
  );
  const upload = await driver.wait(async () => {
    for (const button of await driver.findElements(inNode(id, "button"))) {
      if ((await button.getText()) === "Upload") return button;
    }
    return false;
  }, 10000);
  await upload.click();
  await answerFileChooser("Open File", file);
  await driver.wait(async () => (await driver.findElements(inNode(id, shown))).length > 0, 20000,
    `the node shows no ${shown}`);
  const node = await driver.findElement(By.css(`.react-flow__node[data-id="${id}"]`));
  const rect = await driver.executeScript("return arguments[0].getBoundingClientRect().toJSON()", node);
  const grip = { x: rect.left + 12, y: rect.bottom - 12 };
  await dragBetween(driver, grip, { x: grip.x - 360 - 40 * before.length, y: grip.y - 200 });
  // The drag selected the node; a click on the empty canvas leaves it unselected.
  const [width, height] = await driver.executeScript("return [innerWidth, innerHeight]");
  const empty = { x: Math.round(width * 0.8), y: Math.round(height * 0.3), origin: "viewport" };
  await driver.actions().move(empty).click().perform();
  await driver.wait(
    async () => !(await node.getAttribute("class")).split(" ").includes("selected"),
    5000,
    "the node stays selected",
  );
  return id;
}

// The node's data as the canvas saved them into the project.
async function storedNodeData(id) {
  let data;
  await driver.wait(
    async () => {
      const stored = await readStoredProjects(driver);
      const record = stored.projects.find((p) => p.name === "Media");
      data = record?.nodes.find((n) => n.id === id)?.data;
      return data?.runState === "success";
    },
    10000,
    "the imported node was not saved",
  );
  return data;
}

// The copy in Uploads: named <stamp>_<node id>_<nanoseconds>.<extension>,
// holding the picked file's bytes.
function assertCopied(data, id, source, extension) {
  const copies = readdirSync(uploads()).filter((name) => name.includes(`_${id}_`));
  assert.equal(copies.length, 1, `one copy for ${id}`);
  assert.match(copies[0], new RegExp(`^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_${id}_\\d+\\.${extension}$`));
  const copy = path.join(uploads(), copies[0]);
  assert.equal(data.mediaUrl, copy);
  assert.equal(data.replicateUrl, copy);
  assert.ok(readFileSync(copy).equals(readFileSync(source)), "the copy holds the picked file's bytes");
  return copy;
}

test("an image is copied into Uploads and shown through the asset scheme", async () => {
  const id = await importIntoNewNode(media.image, "img");
  const data = await storedNodeData(id);
  assert.deepEqual(
    [data.outputType, data.fileName, data.mimeType, data.progress, data.errorMessage],
    ["image", "photo.png", "image/png", 1, null],
  );
  const copy = assertCopied(data, id, media.image, "png");
  const image = await driver.findElement(inNode(id, "img"));
  await driver.wait(async () => (await image.getAttribute("naturalWidth")) === "64", 10000, "image not loaded");
  assert.equal(await image.getAttribute("src"), "asset://localhost/" + encodeURIComponent(copy));
});

test("a video gets its thumbnail, and its player asks for ranges and plays", async () => {
  const id = await importIntoNewNode(media.video, "[data-testid='video-thumb-preview']");
  const data = await storedNodeData(id);
  assert.deepEqual([data.outputType, data.fileName, data.mimeType], ["video", "clip.mp4", "video/mp4"]);
  assertCopied(data, id, media.video, "mp4");

  // The thumbnail is a frame drawn from the video served by the media server.
  await driver.wait(
    async () => {
      const img = await driver.findElements(inNode(id, "[data-testid='video-thumb-preview'] img"));
      return img.length > 0 && (await img[0].getAttribute("src")).startsWith("data:image/jpeg;base64,");
    },
    30000,
    "no thumbnail",
  );

  // The full-screen player: the pointer over the node shows the button.
  const node = await driver.findElement(By.css(`.react-flow__node[data-id="${id}"]`));
  await driver.actions().move({ origin: node }).perform();
  const fullscreen = await driver.findElement(inNode(id, "button[title='Fullscreen']"));
  await driver.wait(async () => (await fullscreen.getCssValue("opacity")) !== "0", 5000);
  await fullscreen.click();
  const video = await driver.wait(async () => (await driver.findElements(By.css("[role='dialog'] video")))[0], 10000);
  assert.match(await video.getAttribute("src"), /^http:\/\/127\.0\.0\.1:\d+\/%2F/);

  await driver.executeScript("arguments[0].play()", video);
  await driver.wait(
    async () => Number(await driver.executeScript("return arguments[0].currentTime", video)) > 0.5,
    30000,
    "the video does not play",
  );
  // A seek past what has arrived: the player asks for the rest by range.
  await driver.executeScript("arguments[0].currentTime = 15", video);
  await driver.wait(
    async () => Number(await driver.executeScript("return arguments[0].currentTime", video)) > 15.5,
    30000,
    "the video does not play on after the seek",
  );
  const log = app.output();
  const range = /Range request: bytes=(\d+)-/.exec(log);
  assert.ok(range && Number(range[1]) > 0, "the player made a range request");
  assert.match(log.slice(range.index), /R\d+: Received response: 206/);
  assert.equal(await driver.executeScript("return arguments[0].error", video), null);

  await driver.actions().sendKeys("\uE00C").perform(); // Escape
  await waitUntilGone(driver, By.css("[role='dialog']"), 5000);
});

test("an audio file plays in its node, selected too, where Replace covers no part of the player", async () => {
  const id = await importIntoNewNode(media.audio, "button[aria-label='Play']");
  const data = await storedNodeData(id);
  assert.deepEqual([data.outputType, data.fileName, data.mimeType], ["audio", "tone.mp3", "audio/mpeg"]);
  assertCopied(data, id, media.audio, "mp3");
  // The copy's name under the player.
  const name = await driver.findElement(inNode(id, `span[title="${path.basename(data.mediaUrl)}"]`));
  assert.equal(await name.getAttribute("textContent"), path.basename(data.mediaUrl));

  const play = await driver.findElement(inNode(id, "button[aria-label='Play']"));
  await driver.wait(async () => play.isEnabled(), 10000, "play stays disabled");

  // Selected by a press on its body, the node shows Replace; the press at
  // the centre of each button reaches that button.
  const node = await driver.findElement(By.css(`.react-flow__node[data-id="${id}"]`));
  const rect = await driver.executeScript("return arguments[0].getBoundingClientRect().toJSON()", node);
  const pressAt = ({ x, y }) =>
    driver.actions().move({ x: Math.round(x), y: Math.round(y), origin: "viewport" }).press().release().perform();
  await pressAt({ x: rect.left + 12, y: rect.bottom - 12 });
  const replace = await driver.wait(async () => {
    for (const button of await driver.findElements(inNode(id, "button"))) {
      if ((await button.getText()) === "Replace") return button;
    }
    return false;
  }, 5000, "the selected node shows no Replace");
  const centres = [];
  for (const [name, button] of [["Play", play], ["Replace", replace]]) {
    const centre = await driver.executeScript(
      `const r = arguments[0].getBoundingClientRect();
       const centre = { x: r.left + r.width / 2, y: r.top + r.height / 2 };
       const hit = document.elementFromPoint(centre.x, centre.y);
       return { ...centre, reached: arguments[0].contains(hit) || (hit?.outerHTML.slice(0, 120) ?? "nothing") };`,
      button,
    );
    assert.equal(centre.reached, true, `${name} is covered at its centre`);
    centres.push(centre);
  }
  await pressAt(centres[0]);
  const audio = await driver.findElement(inNode(id, "audio"));
  await driver.wait(
    async () => Number(await driver.executeScript("return arguments[0].currentTime", audio)) > 0.5,
    30000,
    "the audio does not play",
  );
  await driver.findElement(inNode(id, "button[aria-label='Pause']"));
});
