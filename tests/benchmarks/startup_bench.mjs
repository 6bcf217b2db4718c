// Start-up benchmark: time from launching the program to the first render of
// its page, for Vellarion and for a bare WebKitGTK window showing an empty
// page from a custom scheme (the engine's floor), in the same run. Both are
// launched the same way, by WebKitWebDriver, so the driver's own cost is in
// both figures. Also reports the resident memory of each program's process
// tree (UI process + web processes) once rendered.
//
//   node tests/benchmarks/startup_bench.mjs [runs]   (under xvfb-run)
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "tests/e2e/package.json"));
const { Builder, By, until } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 7);
const app = process.env.VELLARION_BINARY ?? path.join(root, "build/src/vellarion");
const bare = path.join(tmpdir(), "vellarion-bare-webview");
execFileSync("sh", ["-c", `gcc -O2 ${here}/bare_webview.c -o ${bare} $(pkg-config --cflags --libs webkit2gtk-4.1)`]);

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

function rssKiB(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (m) total += Number(m[1]);
    } catch {}
  }
  return total;
}

async function once(binary, browserName, port) {
  const home = mkdtempSync(path.join(tmpdir(), "vellarion-bench-"));
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: `${home}/.config`, XDG_DATA_HOME: `${home}/.data`,
                XDG_CACHE_HOME: `${home}/.cache` };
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
    await driver.wait(until.elementLocated(By.css('#root [data-testid="app-ready"]')), 30000);
    const elapsed = performance.now() - started;
    await new Promise((r) => setTimeout(r, 500));
    const memory = rssKiB(descendants(driverProcess.pid));
    await driver.quit().catch(() => {});
    return { elapsed, memory };
  } finally {
    driverProcess.kill();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = { app: [], bare: [] };
for (let i = 0; i < runs; i++) {
  for (const [name, binary, browserName] of [["bare", bare, "Bare"], ["app", app, "Vellarion"]]) {
    results[name].push(await once(binary, browserName, await freePort()));
    if (process.env.BENCH_VERBOSE) console.error(name, i, results[name].at(-1));
  }
}
const t = (name) => median(results[name].map((r) => r.elapsed));
const m = (name) => median(results[name].map((r) => r.memory));
console.log(`runs: ${runs}`);
console.log(`bare WebKitGTK window: first render ${t("bare").toFixed(0)} ms, ${(m("bare") / 1024).toFixed(0)} MiB`);
console.log(`Vellarion:             first render ${t("app").toFixed(0)} ms, ${(m("app") / 1024).toFixed(0)} MiB`);
console.log(`ratio (app / bare): time ${(t("app") / t("bare")).toFixed(2)}, memory ${(m("app") / m("bare")).toFixed(2)}`);
if (!existsSync(app)) console.log(`(no app binary at ${app})`);
