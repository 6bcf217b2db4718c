// Run benchmark: generator nodes in the real app against the loopback fake
// of the Fal queue and storage (tests/e2e/fakes/falService.mjs).
//
// 1. Upload: a video node with a 1 GiB local video wired into its video
//    input is run; the file goes to storage in 10 MiB parts. Reported: the
//    web process's resident memory before, and its peak while the upload
//    runs (sampled every 50 ms, and VmHWM at the end), the upload's time.
// 2. Output shown: an image node is run again and again; for each run, the
//    time from the fake's "COMPLETED" status reply to the node showing the
//    output picture (in the page, and decoded).
//
//   node tests/benchmarks/run_bench.mjs [runs]   (under xvfb-run and dbus-run-session)
//
// It binds the fake's port 47615 (run it under the end-to-end lock) and
// needs about 3 GiB of memory and 1 GiB in the temporary folder.
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { startFalService } from "../e2e/fakes/falService.mjs";
import { launchApp, makeHome, readStoredProjects } from "../e2e/harness.mjs";
import { startPrivateKeyring, storeFalKey } from "../e2e/privateKeyring.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../e2e/package.json"));
const { By } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 10);
const FILE_MIB = 1024;
const PROJECT = "Run benchmark";

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// The web processes started for this HOME.
function webProcesses(home) {
  const pids = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8").split("\0");
      if (environ.includes(`HOME=${home}`)) pids.push(Number(entry));
    } catch {
      // gone, or not ours
    }
  }
  return pids;
}

function statusKiB(pid, field) {
  const match = new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return match ? Number(match[1]) : 0;
}

const mib = (kib) => (kib / 1024).toFixed(0);

function node(id, type, position, data) {
  return { id, type, position, data };
}

// A media-upload node holding the big file, wired into a video node's video
// input, and an image node; opened as the project store would after a restart.
async function openProject(driver, bigFile) {
  const video = {
    kind: "VideoNode",
    title: "Video",
    runState: "idle",
    progress: 0,
    errorMessage: null,
    model: { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" },
    inputs: { prompt: "extend this clip" },
    outputType: "video",
    lastOutputUrl: null,
    lastSavedPath: null,
    fileName: "",
    mimeType: "",
    sourcePath: "",
  };
  const image = {
    ...video,
    kind: "ImageNode",
    title: "Image",
    model: { provider: "fal", id: "fal-ai/nano-banana-pro" },
    inputs: { prompt: "a red fox" },
    outputType: "image",
  };
  delete image.fileName;
  delete image.mimeType;
  delete image.sourcePath;
  const project = {
    id: "run-bench",
    name: PROJECT,
    createdAt: Date.now(),
    lastModified: Date.now(),
    nodes: [
      node("MediaUploadNode-1", "MediaUploadNode", { x: 0, y: 0 }, {
        kind: "MediaUploadNode",
        title: "Media Upload",
        runState: "success",
        progress: 1,
        errorMessage: null,
        outputType: "video",
        fileName: "big.mp4",
        mimeType: "video/mp4",
        mediaUrl: bigFile,
        replicateUrl: bigFile,
      }),
      node("VideoNode-2", "VideoNode", { x: 400, y: 0 }, video),
      node("ImageNode-3", "ImageNode", { x: 800, y: 0 }, image),
    ],
    edges: [
      {
        id: "e-MediaUploadNode-1-VideoNode-2",
        source: "MediaUploadNode-1",
        target: "VideoNode-2",
        targetHandle: "port:video_url",
        type: "output",
        data: { portType: "video" },
      },
    ],
    viewport: { x: 40, y: 120, zoom: 1 },
  };
  await driver.executeScript(
    `localStorage.setItem("vellarion-projects",
       JSON.stringify({ state: { projects: [arguments[0]], activeProjectId: "run-bench" }, version: 1 }));`,
    project,
  );
  await driver.get("vellarion://localhost/canvas");
  await driver.wait(
    async () =>
      driver.executeScript(`const nodes = [...document.querySelectorAll(".react-flow__node")];
        return nodes.length === 3 && nodes.every((n) => n.style.visibility !== "hidden");`),
    20000,
    "the workflow did not open",
  );
}

async function press(driver, nodeId, css) {
  await (await driver.findElement(By.css(`.react-flow__node[data-id="${nodeId}"] [data-node-body]`))).click();
  await driver.sleep(400);
  await (await driver.findElement(By.css(`.react-flow__node[data-id="${nodeId}"] ${css}`))).click();
}

async function nodeState(driver, nodeId) {
  const { projects } = await readStoredProjects(driver);
  const { runState, errorMessage, lastSavedPath } = projects[0].nodes.find((n) => n.id === nodeId).data;
  return { runState, errorMessage, lastSavedPath };
}

async function benchUpload(app, fake, home) {
  const { driver } = app;
  const [web] = webProcesses(home.home);
  if (!web) throw new Error("no web process found");
  // Let the page settle, then read its memory at rest.
  await driver.sleep(2000);
  const before = statusKiB(web, "VmRSS");
  let peak = before;
  const sampler = setInterval(() => {
    try {
      peak = Math.max(peak, statusKiB(web, "VmRSS"));
    } catch {
      // the process left
    }
  }, 50);
  fake.nextJob({ result: { video: { url: `${fake.url}/files/none.mp4` } } });
  const started = Date.now();
  await press(driver, "VideoNode-2", "button[title='Run']");
  await driver.wait(async () => fake.requests("submit").length === 1, 30 * 60 * 1000, "the upload did not finish");
  const seconds = (Date.now() - started) / 1000;
  clearInterval(sampler);
  const hwm = statusKiB(web, "VmHWM");
  const parts = fake.requests("part").length;
  const stored = [...fake.files.values()].find((f) => f.bytes.length === FILE_MIB * 1024 * 1024);
  if (!stored) throw new Error("storage did not receive the whole file");
  console.log(
    `upload of ${FILE_MIB} MiB in ${parts} parts: ${seconds.toFixed(1)} s; web process resident ` +
      `${mib(before)} MiB before, peak ${mib(peak)} MiB sampled (VmHWM ${mib(hwm)} MiB)`,
  );
  fake.reset();
}

async function benchOutputShown(app, fake) {
  const { driver } = app;
  const toDom = [];
  const toDecoded = [];
  for (let run = 0; run < runs; run++) {
    fake.nextJob({ polls: ["IN_PROGRESS"] });
    // The page notes when the remote picture appears and when it is decoded.
    await driver.executeScript(`
      window.__shown = null;
      const seen = new Set([...document.querySelectorAll("img[alt='Generated output']")].map((i) => i.src));
      window.__watch?.disconnect();
      window.__watch = new MutationObserver(() => {
        const img = document.querySelector('.react-flow__node[data-id="ImageNode-3"] img[alt="Generated output"]');
        if (!img || window.__shown || seen.has(img.src) || !img.src.startsWith("http")) return;
        const inDom = Date.now();
        window.__shown = { inDom };
        img.decode().then(() => (window.__shown.decoded = Date.now()), () => {});
      });
      window.__watch.observe(document.body, { subtree: true, childList: true, attributes: true });`);
    await press(driver, "ImageNode-3", "button[title='Run']");
    let shown;
    await driver.wait(
      async () => (shown = await driver.executeScript("return window.__shown")) && shown.decoded,
      20000,
      "the output was not shown",
    );
    const completed = fake.requests("status").at(-1);
    const completedAt = performance.timeOrigin + completed.time;
    toDom.push(shown.inDom - completedAt);
    toDecoded.push(shown.decoded - completedAt);
    // Wait for the save to settle before the next run.
    await driver.wait(async () => (await nodeState(driver, "ImageNode-3")).lastSavedPath, 20000);
    fake.reset();
  }
  console.log(
    `COMPLETED to output shown, ${runs} runs: in the page median ${median(toDom).toFixed(0)} ms ` +
      `(${Math.min(...toDom).toFixed(0)} to ${Math.max(...toDom).toFixed(0)}); decoded median ` +
      `${median(toDecoded).toFixed(0)} ms (${Math.min(...toDecoded).toFixed(0)} to ${Math.max(...toDecoded).toFixed(0)})`,
  );
}

const fake = await startFalService();
const home = makeHome();
const bigFile = path.join(home.documents, "Vellarion", "Uploads", "big.mp4");
execFileSync("sh", ["-c", `head -c ${FILE_MIB}M /dev/urandom > '${bigFile}'`]);
const stopKeyring = startPrivateKeyring(home);
let app;
try {
  app = await launchApp(home);
  await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1600, height: 1000 });
  await storeFalKey(app, "fal-bench-key");
  await openProject(app.driver, bigFile);
  await benchUpload(app, fake, home);
  await benchOutputShown(app, fake);
  if (fake.violations.length) throw new Error(`blocked requests: ${fake.violations.join("; ")}`);
} finally {
  await app?.quit();
  stopKeyring();
  home.remove();
  await fake.close();
}
