// Start-up benchmark: time from launching the program to its first page
// painted (the home page for Vellarion; for the engine's floor, a bare
// WebKitGTK window showing a one-line page from a custom scheme), in the same
// run. Both are launched the same way, by WebKitWebDriver, so the driver's own
// cost is in both figures, and measured the same way: the page's heading
// (`#root main h1`) exists, then two animation frames pass. Also reports the
// memory of the web process at rest and of the whole process tree.
//
//   node tests/benchmarks/startup_bench.mjs [runs]   (under xvfb-run)
//   VELLARION_BASELINE=<another build of the app> adds it to the same run.
//   BENCH_WORKFLOWS=<n> adds the app started with n stored workflows of 20
//   nodes each (their files planted in its HOME) to the same run, and the
//   baseline with the same workflows in local storage (an earlier build's
//   place for them, planted by a launch of its own before the one measured).
//   Both are then second launches in their HOME, which the engine's caches
//   make faster than a first: the app with workflows is launched once before
//   it is measured too.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";
import { buildBareWebview } from "./bareWebview.mjs";
import { withFreshDisplay } from "./freshDisplay.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "tests/e2e/package.json"));
const { Builder, By, until } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 7);
const app = process.env.VELLARION_BINARY ?? path.join(root, "build/src/vellarion");
const bare = buildBareWebview();

function freePort() {
  return new Promise((resolve) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {}
  }
  const all = [];
  const walk = (p) => (children.get(p) ?? []).forEach((c) => (all.push(c), walk(c)));
  walk(pid);
  return all;
}

function statusKiB(pids, field) {
  let total = 0;
  for (const pid of pids) {
    try {
      const m = new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (m) total += Number(m[1]);
    } catch {}
  }
  return total;
}

const isWebProcess = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces");
  } catch {
    return false;
  }
};

const marker = "#root main h1";
// Seconds after the paint at which the memory is read: the app has fetched
// its later pages in the background by then.
const restSeconds = 3;

function benchWorkflows(count) {
  const workflows = [];
  for (let w = 0; w < count; w++) {
    const nodes = Array.from({ length: 20 }, (_, i) => ({
      id: `TextNode-${i}`, type: "TextNode", position: { x: (i % 5) * 320, y: Math.floor(i / 5) * 260 },
      data: { kind: "TextNode", title: "Text", runState: "success", progress: 1, errorMessage: null,
              inputs: { prompt: `Question ${i}` }, outputType: "text", text: "An answer. ".repeat(100), lastSavedPath: null },
    }));
    const id = `startup-bench-${w}`;
    workflows.push({ id, name: `Workflow ${w}`, createdAt: 1000 + w, lastModified: 1000 + w, nodes, edges: [],
                     viewport: { x: 0, y: 0, zoom: 1 } });
  }
  return workflows;
}

// Workflows as the app stores them: one file each, named by the hash of the id.
function plantWorkflowFiles(dataHome, count) {
  const folder = path.join(dataHome, "app.vellarion.desktop", "projects");
  mkdirSync(folder, { recursive: true });
  for (const record of benchWorkflows(count)) {
    const file = `${createHash("sha256").update(record.id).digest("hex")}.json`;
    writeFileSync(path.join(folder, file), JSON.stringify({ state: record, version: 1 }));
  }
}

// A launch before the one measured, which leaves the engine's caches as a
// second launch finds them; with `count`, it stores that many workflows
// where a build before the projects folder kept them: under the local-storage
// key, written from a page of the app's origin where the app does not run.
async function launchBefore(binary, browserName, port, env, count = 0) {
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  for (let i = 0; i < 100; i++) {
    try { if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break; } catch {}
    await new Promise((r) => setTimeout(r, 50));
  }
  try {
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({ browserName, "webkitgtk:browserOptions": { binary, args: ["--automation"] } })
      .build();
    await driver.wait(until.elementLocated(By.css(marker)), 30000);
    await new Promise((r) => setTimeout(r, restSeconds * 1000));
    if (count > 0) {
      await driver.get("vellarion://localhost/vellarion.svg");
      await driver.executeScript(
        `localStorage.setItem("vellarion-projects", JSON.stringify({ state: { projects: arguments[0], activeProjectId: null }, version: 1 }));`,
        benchWorkflows(count),
      );
    }
    await driver.quit().catch(() => {});
  } finally {
    driverProcess.kill();
  }
}

// Each launch on an X server of its own (see freshDisplay.mjs).
async function once(binary, browserName, port, planted = {}) {
  const home = mkdtempSync(path.join(tmpdir(), "vellarion-bench-"));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: `${home}/.config`, XDG_DATA_HOME: `${home}/.data`,
                XDG_CACHE_HOME: `${home}/.cache` };
  if (planted.files) plantWorkflowFiles(env.XDG_DATA_HOME, planted.files);
  if (planted.files || planted.localStorage) {
    await withFreshDisplay(env, () => launchBefore(binary, browserName, port, env, planted.localStorage));
  }
  return withFreshDisplay(env, () => launchAndMeasure(binary, browserName, port, env));
}

async function launchAndMeasure(binary, browserName, port, env) {
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  for (let i = 0; i < 100; i++) {
    try { if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break; } catch {}
    await new Promise((r) => setTimeout(r, 50));
  }
  try {
    const started = performance.now();
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({ browserName, "webkitgtk:browserOptions": { binary, args: ["--automation"] } })
      .build();
    await driver.wait(until.elementLocated(By.css(marker)), 30000, undefined, 5);
    // In the page's own clock too (from its navigation start), without the
    // driver's round trips.
    // The page's first contentful paint, in its clock, is reported beside.
    const { inPage, firstPaint } = await driver.executeAsyncScript(
      `const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done({
         inPage: performance.now(),
         firstPaint: performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? null })));`,
    );
    const elapsed = performance.now() - started;
    await new Promise((r) => setTimeout(r, restSeconds * 1000));
    const pids = descendants(driverProcess.pid);
    const web = pids.filter(isWebProcess);
    const memory = {
      tree: statusKiB(pids, "VmRSS"),
      web: statusKiB(web, "VmRSS"),
      webAnon: statusKiB(web, "RssAnon"),
    };
    await driver.quit().catch(() => {});
    return { elapsed, inPage, firstPaint, memory };
  } finally {
    driverProcess.kill();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const workflows = Number(process.env.BENCH_WORKFLOWS ?? 0);
const programs = [
  ["bare", bare, "Bare"],
  ["app", app, "Vellarion"],
  ...(workflows > 0 ? [[`app+${workflows}`, app, "Vellarion", { files: workflows }]] : []),
  ...(process.env.VELLARION_BASELINE ? [["baseline", process.env.VELLARION_BASELINE, "Vellarion"]] : []),
  ...(process.env.VELLARION_BASELINE && workflows > 0
    ? [[`base+${workflows}`, process.env.VELLARION_BASELINE, "Vellarion", { localStorage: workflows }]]
    : []),
];
const results = Object.fromEntries(programs.map(([name]) => [name, []]));
for (let i = 0; i < runs; i++) {
  for (const [name, binary, browserName, planted] of programs) {
    results[name].push(await once(binary, browserName, await freePort(), planted));
    if (process.env.BENCH_VERBOSE) console.error(name, i, JSON.stringify(results[name].at(-1)));
  }
}
const figure = (name, pick) => median(results[name].map(pick));
const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
console.log(`runs: ${runs}; painted = ${marker} exists + 2 animation frames; memory ${restSeconds} s later`);
for (const [name] of programs) {
  const r = (pick) => figure(name, pick);
  const ratio = (pick) => (r(pick) / figure("bare", pick)).toFixed(2);
  console.log(
    `${name.padEnd(9)} painted ${r((x) => x.elapsed).toFixed(0)} ms (${ratio((x) => x.elapsed)}x), ` +
      `in page ${r((x) => x.inPage).toFixed(0)} ms (${ratio((x) => x.inPage)}x), ` +
      `first contentful paint ${r((x) => x.firstPaint).toFixed(0)} ms (${ratio((x) => x.firstPaint)}x); ` +
      `web process ${mib(r((x) => x.memory.web))} (${ratio((x) => x.memory.web)}x), ` +
      `anonymous ${mib(r((x) => x.memory.webAnon))} (${ratio((x) => x.memory.webAnon)}x); ` +
      `process tree ${mib(r((x) => x.memory.tree))} (${ratio((x) => x.memory.tree)}x)`,
  );
}
if (!existsSync(app)) console.log(`(no app binary at ${app})`);
