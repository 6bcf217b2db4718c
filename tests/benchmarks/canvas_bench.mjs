// Canvas benchmark: a workflow of 300 nodes and 400 edges (BENCH_NODES sets
// the node count, the edges a third more) in the real app.
// Measures the time from opening it on the home page to the frame in which
// all the nodes in the window are drawn (those drawn ahead of the view, out
// of the window, do not count), then the frame times while the view is
// panned with the wheel, zoomed with Ctrl+wheel and dragged in pan mode;
// once with the whole workflow in view and once at about 100 % zoom.
//
//   node tests/benchmarks/canvas_bench.mjs [runs]   (under xvfb-run)
//
// The workflow is built from the interface's own node defaults and model
// ports (loaded through Vite), stored as the project store's record in its
// file, and the page reloaded so that the store reads it as it would after
// a restart. BENCH_VIEWS ("whole", "actual" or both, the default) limits the
// views measured; the web process's memory is read once the workflow is
// open. BENCH_EDITS adds a node by its key at the end, moves, deletes it
// and undoes the deletion, each timed to its showing and its save.
//
// Each run also measures the floor (canvas_floor.mjs: the engine alone
// panning and zooming the same boxes and curves in a bare window of the same
// size) with the same inputs, and the app's frame times are reported as
// ratios to the floor's. BENCH_STYLE adds a style sheet to the app's page
// before the workflow opens, to find what the frames cost by hiding parts of
// the page (the app is unchanged).
//
// BENCH_WORKFLOW=texts opens, in place of the five kinds with their default
// data, a workflow of text nodes holding their texts and image nodes
// holding their output pictures (files in the run's Documents folder), in
// turn, each with a prompt: the kinds as a workflow that has been run
// holds them.
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { centreOf, dragBetween, launchApp, makeHome, plantProjects } from "../e2e/harness.mjs";
import { buildBareWebview } from "./bareWebview.mjs";
import { floorSceneScript, launchBareWindow } from "./canvas_floor.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const interfaceDir = path.join(root, "interface");
const require = createRequire(path.join(root, "tests/e2e/package.json"));
const { Builder, By, Key, Origin, until } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 3);
const binary = process.env.VELLARION_BINARY ?? path.join(root, "build/src/vellarion");
const verbose = Boolean(process.env.BENCH_VERBOSE);

const NODE_COUNT = Number(process.env.BENCH_NODES ?? 300);
const WORKFLOW = process.env.BENCH_WORKFLOW ?? "kinds";
if (!["kinds", "texts"].includes(WORKFLOW)) throw new Error(`BENCH_WORKFLOW: "kinds" or "texts", not ${WORKFLOW}`);
const EDGE_COUNT = Math.round((NODE_COUNT * 4) / 3);
const COLUMNS = 20;
// The texts workflow's nodes are further apart: its text nodes (320 px) and
// image nodes with their pictures are taller than the kinds' default faces,
// and free background is left between them (the drag starts on it).
const SPACING_X = WORKFLOW === "texts" ? 360 : 320;
const SPACING_Y = WORKFLOW === "texts" ? 400 : 260;
const PROJECT_NAME = "Canvas benchmark";
// WebKit's animation frames follow a 60 Hz clock under Xvfb.
const FRAME_MS = 1000 / 60;

async function interfaceModule(file) {
  const { runnerImport } = await import(createRequire(path.join(interfaceDir, "package.json")).resolve("vite"));
  const { module } = await runnerImport(path.join(interfaceDir, file), {
    configFile: false,
    root: interfaceDir,
    logLevel: "error",
  });
  return module;
}

// The texts workflow's contents: prompts, a model's answers of a few
// paragraphs, and output pictures (PNG files of 512 x 512, written into the
// run's outputs folder; the stored nodes name them through OUTPUTS_TOKEN).
const PICTURES = 4;
const OUTPUTS_TOKEN = "@outputs@";
const SENTENCES = [
  "The harbour wakes slowly, gulls circling over the fishing boats as the first light touches the water.",
  "A narrow street climbs between white houses, their shutters painted in faded blues and greens.",
  "Market stalls fill the square with oranges, lemons and baskets of dried herbs from the hills.",
  "In the distance a ferry leaves for the islands, its wake a long silver line on the calm sea.",
  "By noon the heat settles over the town and the cafés pull their awnings down over the tables.",
  "Evening brings music from the terraces, and the lighthouse begins its slow turn across the bay.",
];
function answerText(i) {
  const paragraph = (k) => SENTENCES.map((_, j) => SENTENCES[(i + j + k) % SENTENCES.length]).join(" ");
  return `${paragraph(0)}\n\n${paragraph(2)}\n\n${paragraph(4)}`;
}
function contentData(kind, i, data) {
  const prompt = `Scene ${i}: ${SENTENCES[i % SENTENCES.length]}`;
  if (kind === "TextNode") return { ...data, inputs: { ...data.inputs, prompt }, text: answerText(i), runState: "success", progress: 1 };
  const picture = `${OUTPUTS_TOKEN}/picture-${i % PICTURES}.png`;
  return { ...data, inputs: { ...data.inputs, prompt }, lastOutputUrl: picture, lastSavedPath: picture, runState: "success", progress: 1 };
}

// A PNG of width x height RGBA pixels from pixel(x, y) -> [r, g, b, a].
function png(width, height, pixel) {
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) raw.set(pixel(x, y), y * (width * 4 + 1) + 1 + x * 4);
  }
  const table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = table[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const framed = Buffer.alloc(body.length + 8);
    framed.writeUInt32BE(data.length, 0);
    body.copy(framed, 4);
    framed.writeUInt32BE(crc(body), body.length + 4);
    return framed;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// The pictures the texts workflow's image nodes show, in the run's own outputs folder.
function writePictures(home) {
  const folder = path.join(home.documents, "Vellarion", "Outputs");
  mkdirSync(folder, { recursive: true });
  for (let k = 0; k < PICTURES; k++) {
    const picture = png(512, 512, (x, y) => [(x / 2 + k * 60) % 256, (y / 2) % 256, ((x + y) / 4 + k * 90) % 256, 255]);
    writeFileSync(path.join(folder, `picture-${k}.png`), picture);
  }
  return folder;
}

// Nodes on a grid, the five kinds in turn (or text and image nodes with
// their contents); edges from each node into a free input port of its
// right, lower or lower-right neighbour (a port of the source's output type
// when the target has one), as many as EDGE_COUNT.
async function buildWorkflow() {
  const { defaultNodeData } = await interfaceModule("editor/canvas/defaultNodeData.ts");
  const { nodeModelConfig } = await interfaceModule("editor/graph/nodeModelConfig.ts");
  const { portTypeForHandle } = await interfaceModule("editor/graph/portTypeForHandle.ts");
  const kinds =
    WORKFLOW === "texts"
      ? ["TextNode", "ImageNode"]
      : ["ImageNode", "VideoNode", "TextNode", "AudioNode", "MediaUploadNode"];
  const baseTime = 1_760_000_000_000;
  const nodes = [];
  for (let i = 0; i < NODE_COUNT; i++) {
    const kind = kinds[i % kinds.length];
    const data = defaultNodeData(kind);
    nodes.push({
      id: `${kind}-${baseTime + i}`,
      type: kind,
      position: { x: (i % COLUMNS) * SPACING_X, y: Math.floor(i / COLUMNS) * SPACING_Y },
      data: WORKFLOW === "texts" ? contentData(kind, i, data) : data,
    });
  }
  const edges = [];
  const used = new Set();
  const wire = (source, target) => {
    const ports = nodeModelConfig(target.data)?.ports ?? [];
    const port = ports.find((p) => p.type === source.data.outputType && !used.has(`${target.id} ${p.key}`)) ??
      ports.find((p) => !used.has(`${target.id} ${p.key}`));
    if (!port) return;
    used.add(`${target.id} ${port.key}`);
    const targetHandle = `port:${port.key}`;
    edges.push({
      id: `e-${source.id}-${target.id}-${baseTime + edges.length}`,
      source: source.id,
      target: target.id,
      targetHandle,
      type: "output",
      data: { portType: portTypeForHandle(target.data, targetHandle) },
    });
  };
  for (let i = 0; i < NODE_COUNT && edges.length < EDGE_COUNT; i++) {
    if (i % COLUMNS !== COLUMNS - 1) wire(nodes[i], nodes[i + 1]);
    if (edges.length < EDGE_COUNT && i + COLUMNS < NODE_COUNT) wire(nodes[i], nodes[i + COLUMNS]);
    if (edges.length < EDGE_COUNT && i % COLUMNS !== COLUMNS - 1 && i + COLUMNS + 1 < NODE_COUNT) {
      wire(nodes[i], nodes[i + COLUMNS + 1]);
    }
  }
  if (edges.length !== EDGE_COUNT) throw new Error(`only ${edges.length} edges could be wired`);
  // A node frame is 240 px wide and at most 220 px high (the text node's five ports).
  const width = (COLUMNS - 1) * SPACING_X + 240;
  const height = (Math.ceil(NODE_COUNT / COLUMNS) - 1) * SPACING_Y + 220;
  return { nodes, edges, width, height };
}

// The two views measured: the whole workflow fitted into the window (every
// node and edge drawn; the canvas's minimum zoom of 0.1 bounds it), then
// about 100 % zoom about the middle of the window, reached from the first
// by Ctrl+wheel steps of 1.1. Zooming at 100 % goes out and back in, so that
// it stays under the canvas's maximum of 2.
const VIEWS = [
  { key: "whole", label: "whole workflow in view", zoomOrder: "in-out" },
  { key: "actual", label: "about 100 % zoom, middle of the workflow", zoomOrder: "out-in" },
].filter((view) => (process.env.BENCH_VIEWS ?? "whole,actual").split(",").includes(view.key));

// The view both the app and the floor start from: the whole workflow in a
// window of this size, and the wheel steps from there to about 100 %.
function startView(workflow, { width, height }) {
  const zoom = Math.max(0.1, Math.min(width / workflow.width, height / workflow.height) * 0.9);
  const view = { x: (width - workflow.width * zoom) / 2, y: (height - workflow.height * zoom) / 2, zoom };
  return { view, stepsToActual: Math.round(Math.log(1 / zoom) / Math.log(1.1)) };
}

const windowSize = (driver) => driver.executeScript("return { width: innerWidth, height: innerHeight };");

// Stores the project, with a viewport that shows the whole workflow, and
// reloads the home page. It is the view the canvas's own fit gives, too:
// that fit waits for the nodes to be measured and so may come after the
// stored viewport has been applied, and either way the view is the same.
async function seed(driver, home, workflow) {
  const { view, stepsToActual } = startView(workflow, await windowSize(driver));
  const now = Date.now();
  const outputs = WORKFLOW === "texts" ? writePictures(home) : "";
  const project = {
    id: "canvas-bench",
    name: PROJECT_NAME,
    createdAt: now,
    lastModified: now,
    nodes: WORKFLOW === "texts" ? JSON.parse(JSON.stringify(workflow.nodes).replaceAll(OUTPUTS_TOKEN, outputs)) : workflow.nodes,
    edges: workflow.edges,
    viewport: view,
  };
  plantProjects(home, [project], { activeProjectId: project.id });
  await driver.navigate().refresh();
  await driver.wait(until.elementLocated(By.xpath(`//article//button[normalize-space(.)=${JSON.stringify(PROJECT_NAME)}]`)), 60000);
  return stepsToActual;
}

// Clicks the project's card and watches every animation frame until the
// number of nodes drawn (measured, so visible) in the window has not changed
// for a second; the nodes drawn ahead of the view, out of the window, do not
// count.
// The time is taken at the frame after the one that first showed the final
// count, that is once that count has been painted.
const openScript = `
  const [name, done] = arguments;
  const card = [...document.querySelectorAll("article button")].find((b) => b.textContent.trim() === name);
  const shown = () => {
    let count = 0;
    for (const node of document.querySelectorAll(".react-flow__node")) {
      if (node.style.visibility !== "visible") continue;
      const box = node.getBoundingClientRect();
      if (box.right > 0 && box.left < innerWidth && box.bottom > 0 && box.top < innerHeight) count++;
    }
    return count;
  };
  const started = performance.now();
  let count = 0, since = null, painted = null;
  const counts = [], longFrames = [];
  let last = started;
  const frame = () => {
    const now = performance.now();
    if (now - last > 40) longFrames.push([Math.round(last - started), Math.round(now - last)]);
    last = now;
    const current = shown();
    if (current !== count) { count = current; since = now; painted = null; counts.push([Math.round(now - started), current]); }
    else if (since !== null && painted === null) painted = now;
    if (count > 0 && painted !== null && now - since > 1000) {
      done({ ms: painted - started, nodes: count, edges: document.querySelectorAll(".react-flow__edge").length, counts, longFrames });
    } else if (now - started > 60000) done({ error: "nodes never settled", nodes: count });
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  card.click();`;

const drawnScript = `
  return [document.querySelectorAll(".react-flow__node").length, document.querySelectorAll(".react-flow__edge").length];`;

// Records the time of every animation frame until stopped, and how many of
// them showed a moved view.
const startFramesScript = `
  const viewport = document.querySelector(".react-flow__viewport");
  const state = (window.__benchFrames = { times: [], moved: 0, last: viewport.style.transform, stopped: false });
  const frame = (time) => {
    if (state.stopped) return;
    state.times.push(time);
    const transform = viewport.style.transform;
    if (transform !== state.last) { state.moved++; state.last = transform; }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return true;`;
const stopFramesScript = `
  const state = window.__benchFrames; state.stopped = true;
  return JSON.stringify({ times: state.times, moved: state.moved });`;

// Wheel events over the middle of the canvas, one every 16 ms as a mouse
// wheel or touchpad sends them, in whole cycles that bring the view back to
// where it started, so every phase and run sees the same view. "pan": 300 px
// down, up, right (Shift) and left, 10 px an event. "zoom" (Ctrl): 10 steps
// in and 9 out (1.1^10 * 0.9^9 is 1.005), or out first, about the pointer.
// "zoomTo" (Ctrl): only the given number of steps in.
const wheelScript = `
  const [mode, cycles, zoomOrder] = arguments;
  const pane = document.querySelector(".react-flow__pane");
  const box = pane.getBoundingClientRect();
  const clientX = box.left + box.width / 2, clientY = box.top + box.height / 2;
  const zoomIn = Array(10).fill([-100, false]), zoomOut = Array(9).fill([100, false]);
  const cycle = mode === "zoom"
    ? (zoomOrder === "out-in" ? [...zoomOut, ...zoomIn] : [...zoomIn, ...zoomOut])
    : [...Array(30).fill([10, false]), ...Array(30).fill([-10, false]),
       ...Array(30).fill([10, true]), ...Array(30).fill([-10, true])];
  const events = mode === "zoomTo" ? Array(cycles).fill([-100, false])
    : Array.from({ length: cycles }, () => cycle).flat();
  const state = (window.__benchWheel = { sent: 0, done: false });
  const timer = setInterval(() => {
    if (state.sent === events.length) { clearInterval(timer); state.done = true; return; }
    const [deltaY, shiftKey] = events[state.sent++];
    pane.dispatchEvent(new WheelEvent("wheel", {
      bubbles: true, cancelable: true, clientX, clientY, deltaMode: 0, deltaY,
      ctrlKey: mode !== "pan", shiftKey,
    }));
  }, 16);
  return true;`;

// The page can be too busy to answer an asynchronous script in time, so the
// wheel script runs on its own and is polled.
async function wheel(driver, mode, cycles, zoomOrder = "in-out") {
  await driver.executeScript(wheelScript, mode, cycles, zoomOrder);
  for (let poll = 0; poll < 600; poll++) {
    await driver.sleep(200);
    const state = JSON.parse(await driver.executeScript("return JSON.stringify(window.__benchWheel)"));
    if (state.done) return state.sent;
  }
  throw new Error(`${mode}: the wheel events were not all sent within two minutes`);
}

function frameStats(times) {
  const intervals = [];
  for (let i = 1; i < times.length; i++) intervals.push(times[i] - times[i - 1]);
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const span = times.at(-1) - times[0];
  const slots = Math.round(span / FRAME_MS);
  const dropped = intervals.reduce((sum, dt) => sum + Math.max(0, Math.round(dt / FRAME_MS) - 1), 0);
  return { frames: intervals.length, median: at(0.5), p95: at(0.95), max: sorted.at(-1), dropped: dropped / slots };
}

// The web process started for `home` (the one whose HOME it is).
function webProcessOf(home) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      if (readFileSync(`/proc/${entry}/environ`, "utf8").includes(`\0HOME=${home.home}\0`)) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

// What the web process holds: its resident memory, in MiB.
function residentMiB(pid) {
  if (pid === null) return NaN;
  const line = readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB/m);
  return line ? Number(line[1]) / 1024 : NaN;
}

// CPU time (user and system, in ms) of the web process's main thread, where
// the page's script, style, layout and the recording of its painting run.
function mainThreadMs(pid) {
  if (pid === null) return NaN;
  const stat = readFileSync(`/proc/${pid}/task/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;
}

async function recordFrames(driver, drive, pid) {
  await driver.executeScript(startFramesScript);
  const cpu = mainThreadMs(pid);
  const inputs = await drive();
  const mainMs = mainThreadMs(pid) - cpu;
  const { times, moved } = JSON.parse(await driver.executeScript(stopFramesScript));
  if (moved === 0) throw new Error("the view did not move");
  const stats = frameStats(times);
  return { ...stats, inputs, moved, mainPerFrame: mainMs / stats.frames };
}

// A pointer drag on the background in pan mode (the toolbar's pan tool):
// back and forth by 300 px from a point near the middle, each stroke in 20
// steps.
async function dragPan(driver) {
  await driver.findElement(By.css('[title="Pan (Hold Space)"]')).click();
  // The drag must start on the background itself, not on a node.
  const start = await driver.executeScript(
    `const pane = document.querySelector(".react-flow__pane");
     const box = pane.getBoundingClientRect();
     const cx = box.left + box.width / 2, cy = box.top + box.height / 2;
     for (let y = cy - 100; y < cy + 100; y += 5)
       for (let x = cx - 100; x < cx + 100; x += 5)
         if (document.elementFromPoint(x, y) === pane) return { x: Math.round(x), y: Math.round(y) };
     return { none: document.elementFromPoint(cx, cy)?.outerHTML.slice(0, 200) };`,
  );
  if (start.none !== undefined) throw new Error(`no free background to drag (the middle holds ${start.none})`);
  const strokes = 8;
  const actions = driver.actions({ async: true }).move({ x: start.x, y: start.y }).press();
  for (let s = 0; s < strokes; s++) {
    const dx = s % 2 === 0 ? 15 : -15;
    for (let step = 0; step < 20; step++) actions.move({ origin: Origin.POINTER, x: dx, y: dx / 3, duration: 25 });
  }
  await actions.release().perform();
  await driver.findElement(By.css('[title="Select"]')).click();
  return strokes * 20;
}

// The edits measured with BENCH_EDITS set: each from its input (the key
// pressed; a drag's press, then its steps) to the frame that shows it, from the input
// (a drag's release) to the save badge saying "Saved" again, and the
// longest frame in between (how long the page was blocked). The node added is moved, deleted, and brought back
// by undo.
const watchEditScript = `
  const [shownTest] = arguments;
  const shown = new Function("before", shownTest);
  const before = new Set([...document.querySelectorAll(".react-flow__node")].map((n) => n.dataset.id));
  const badge = () => document.querySelector("[data-status]")?.dataset.status;
  const state = (window.__benchEdit = { input: null, shown: null, saved: null, left: false, frames: [] });
  // A key's press, or a drag's press, is the input; a drag is saved from its release.
  // Synthesised pointer events are stamped on another clock than the frames.
  const onInput = () => { if (state.input === null) state.input = performance.now(); };
  const onRelease = () => { state.released = performance.now(); };
  addEventListener("keydown", onInput, true);
  addEventListener("pointerdown", onInput, true);
  addEventListener("pointerup", onRelease, true);
  const frame = (time) => {
    if (state.input !== null) {
      state.frames.push(time);
      if (state.shown === null && shown(before)) state.shown = time;
      const status = badge();
      if (status !== "saved") state.left = true;
      else if (state.left && state.saved === null) state.saved = time;
    }
    if (state.saved === null || time - state.saved < 200) requestAnimationFrame(frame);
    else {
      removeEventListener("keydown", onInput, true);
      removeEventListener("pointerdown", onInput, true);
      removeEventListener("pointerup", onRelease, true);
      state.done = true;
    }
  };
  requestAnimationFrame(frame);
  return true;`;

async function measureEdit(driver, shownTest, perform) {
  await driver.executeScript(watchEditScript, shownTest);
  await perform();
  for (let poll = 0; poll < 100; poll++) {
    await driver.sleep(100);
    const state = JSON.parse(await driver.executeScript("return JSON.stringify(window.__benchEdit)"));
    if (!state.done) continue;
    const during = state.frames.filter((t) => t <= state.saved);
    let longest = 0;
    for (let i = 1; i < during.length; i++) longest = Math.max(longest, during[i] - during[i - 1]);
    const from = state.released ?? state.input;
    if (verbose) {
      const long = [];
      for (let i = 1; i < during.length; i++) {
        if (during[i] - during[i - 1] > 34) long.push(`${(during[i - 1] - state.input).toFixed(0)}+${(during[i] - during[i - 1]).toFixed(0)}`);
      }
      console.error("long frames (start after the input + length, ms):", long.join(" "));
    }
    return { shown: state.shown - state.input, saved: state.saved - from, longestFrame: longest };
  }
  throw new Error("the edit was not saved within 10 s");
}

async function measureEdits(driver) {
  await driver.executeScript("document.activeElement?.blur()");
  const ids = `return [...document.querySelectorAll(".react-flow__node")].map((n) => n.dataset.id);`;
  const drawn = await driver.executeScript(ids);
  const newNode = `return [...document.querySelectorAll(".react-flow__node")].some((n) => !before.has(n.dataset.id));`;
  const add = await measureEdit(driver, newNode, () => driver.actions().sendKeys("i").perform());
  const id = (await driver.executeScript(ids)).find((n) => !drawn.includes(n));
  const css = `.react-flow__node[data-id="${id}"]`;
  // Selected, the node shows its header, by which it is moved.
  await driver.findElement(By.css(`${css} [data-node-body]`)).click();
  const title = await driver.wait(until.elementLocated(By.css(`${css} [data-node-header] [data-node-title]`)), 5000);
  await driver.sleep(500);
  const from = await centreOf(driver, title);
  const moved = `return document.querySelector('${css}').style.transform !== ${JSON.stringify(
    await driver.executeScript(`return document.querySelector('${css}').style.transform;`),
  )};`;
  const move = await measureEdit(driver, moved, () => dragBetween(driver, from, { x: from.x + 40, y: from.y + 30 }));
  const gone = `return document.querySelector('${css}') === null;`;
  const remove = await measureEdit(driver, gone, () => driver.actions().sendKeys(Key.DELETE).perform());
  const back = `return document.querySelector('${css}') !== null;`;
  const undo = await measureEdit(driver, back, () =>
    driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform(),
  );
  return { add, move, remove, undo };
}

// BENCH_MOTIONS (say "wheelPan,drag") limits the motions measured.
const MOTIONS = (process.env.BENCH_MOTIONS ?? "wheelPan,wheelZoom,drag").split(",");

async function measureMotion(driver, view, pid) {
  const drives = {
    wheelPan: () => wheel(driver, "pan", 2),
    wheelZoom: () => wheel(driver, "zoom", 12, view.zoomOrder),
    drag: () => dragPan(driver),
  };
  const result = {};
  for (const motion of MOTIONS) {
    result[motion] = await recordFrames(driver, drives[motion], pid);
    await driver.sleep(1000);
  }
  return result;
}

async function once(workflow, binary) {
  const home = makeHome();
  const app = await launchApp(home, { binary });
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 120000 });
    const stepsToActual = await seed(driver, home, workflow);
    if (process.env.BENCH_STYLE) {
      await driver.executeScript(
        "const style = document.createElement('style'); style.textContent = arguments[0]; document.head.append(style);",
        process.env.BENCH_STYLE,
      );
    }
    const open = await driver.executeAsyncScript(openScript, PROJECT_NAME);
    if (open.error) throw new Error(`${open.error} (${open.nodes} nodes drawn)`);
    // Let the opening's own work (the first save) pass before measuring motion.
    await driver.sleep(1500);
    const result = { open: { ...open, residentMiB: residentMiB(webProcessOf(home)) } };
    for (const view of VIEWS) {
      if (view.key === "actual") {
        await wheel(driver, "zoomTo", stepsToActual);
        await driver.sleep(1500);
      }
      result[view.key] = {
        ...(await measureMotion(driver, view, webProcessOf(home))),
        drawn: await driver.executeScript(drawnScript),
      };
    }
    if (process.env.BENCH_EDITS) result.edits = await measureEdits(driver);
    return result;
  } finally {
    await app.quit();
    home.remove();
  }
}

// The same views and motions over the floor's page in the bare window.
async function floorOnce(workflow, bare) {
  const home = makeHome();
  const session = await launchBareWindow(bare, Builder, home);
  try {
    const { driver } = session;
    await driver.manage().setTimeouts({ script: 120000 });
    const { view: start, stepsToActual } = startView(workflow, await windowSize(driver));
    await driver.executeScript(floorSceneScript, workflow, start);
    await driver.sleep(1500);
    const result = {};
    for (const view of VIEWS) {
      if (view.key === "actual") {
        await wheel(driver, "zoomTo", stepsToActual);
        await driver.sleep(1500);
      }
      result[view.key] = await measureMotion(driver, view, webProcessOf(home));
    }
    return result;
  } finally {
    await session.quit();
    home.remove();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

if (!existsSync(binary)) throw new Error(`no app binary at ${binary} (set VELLARION_BINARY)`);
const workflow = await buildWorkflow();
const bare = buildBareWebview();
// VELLARION_BASELINE names another build of the app, measured in the same
// runs (interleaved) and reported after the first.
const baseline = process.env.VELLARION_BASELINE;
const results = [];
const baselineResults = [];
const floors = [];
for (let i = 0; i < runs; i++) {
  floors.push(await floorOnce(workflow, bare));
  if (verbose) console.error(`floor ${i + 1}`, JSON.stringify(floors.at(-1)));
  results.push(await once(workflow, binary));
  if (verbose) console.error(`run ${i + 1}`, JSON.stringify(results.at(-1)));
  if (baseline) {
    baselineResults.push(await once(workflow, baseline));
    if (verbose) console.error(`baseline ${i + 1}`, JSON.stringify(baselineResults.at(-1)));
  }
}

function report(name, results) {
  console.log(`== ${name}`);

  const what = WORKFLOW === "texts" ? "text nodes with their texts and image nodes with their pictures" : "the five kinds";
  console.log(`runs: ${runs}; workflow: ${NODE_COUNT} nodes (${what}), ${EDGE_COUNT} edges; medians over the runs`);
  const opened = results.map((r) => r.open);
  console.log(
    `open from the home page to all visible nodes drawn: ${median(opened.map((o) => o.ms)).toFixed(0)} ms ` +
      `(${median(opened.map((o) => o.nodes))} nodes in the window, ${median(opened.map((o) => o.edges))} edges drawn; ` +
      `runs: ${opened.map((o) => o.ms.toFixed(0)).join(", ")}); ` +
      `web process resident ${median(opened.map((o) => o.residentMiB)).toFixed(0)} MiB`,
  );
  if (results[0].edits) {
    for (const edit of ["add", "move", "remove", "undo"]) {
      const m = (field) => median(results.map((r) => r.edits[edit][field]));
      console.log(
        `edit ${edit.padEnd(6)} shown ${ms(m("shown"))} after its input, saved ${ms(m("saved"))}, ` +
          `longest frame until saved ${ms(m("longestFrame"))}`,
      );
    }
  }
  for (const view of VIEWS) {
    const of = results.map((r) => r[view.key]);
    const floorOf = floors.map((r) => r[view.key]);
    const [nodes, edges] = of[0].drawn;
    console.log(`${view.label} (${nodes} nodes and ${edges} edges drawn at the end):`);
    for (const [key, label] of [
      ["wheelPan", "wheel pan"],
      ["wheelZoom", "Ctrl+wheel zoom"],
      ["drag", "drag pan"],
    ].filter(([key]) => MOTIONS.includes(key))) {
      const m = (field) => median(of.map((r) => r[key][field]));
      const f = (field) => median(floorOf.map((r) => r[key][field]));
      const ratio = (field) => `${(m(field) / f(field)).toFixed(2)}x`;
      console.log(
        `  ${label.padEnd(16)} frame time median ${ms(m("median"))} (${ratio("median")} the floor's ${ms(f("median"))}), ` +
          `p95 ${ms(m("p95"))} (${ratio("p95")}), max ${ms(m("max"))}, ` +
          `dropped frames ${(m("dropped") * 100).toFixed(1)}% (floor ${(f("dropped") * 100).toFixed(1)}%), ` +
          `main thread ${ms(m("mainPerFrame"))} a frame (floor ${ms(f("mainPerFrame"))}) ` +
          `(${m("frames")} frames, ${m("moved")} of them moved, ${m("inputs")} inputs)`,
      );
    }
  }
}

const ms = (x) => `${x.toFixed(1)} ms`;
report(binary, results);
if (baseline) report(baseline, baselineResults);
