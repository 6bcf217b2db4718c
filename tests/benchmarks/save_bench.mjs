// Save benchmark: how long storing one workflow takes in the real app, and
// how long it holds the page, for a workflow of 10,000 nodes (and one of 300
// beside it for comparison).
//
//   node tests/benchmarks/save_bench.mjs [runs] [node counts, comma-separated]   (under xvfb-run)
//   BENCH_FILL=<n> stores n more workflows of 300 text nodes beside them,
//   each node holding a language model's answer of 600 characters (n = 1000
//   is about 250 MB), and reports how long the app took to show its home page
//   with them, when every record was in, and what its web process holds then.
//
// Each workflow is planted as its file (the nodes from the interface's own
// defaults, wired in a chain), the app started on the home page, and the
// workflow renamed there `runs` times: a rename writes the whole record, as
// the canvas's auto-save does, without the canvas's own cost of showing
// 10,000 nodes. In the page, a wrapper of `fetch` notes when the write
// command goes out and when it is answered, and a timer that runs every
// 4 ms notes the longest stretch in which the page did not run it. Figures:
// from the Enter that commits the name to the write going out (the store's
// change, the record's JSON text), from there to its answer (the bridge, the
// backend reading and writing the file, flushed to disk), in all, and the
// longest stretch the page was held; medians over the runs, with the range.
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { clickText, launchApp, makeHome, plantProjects, projectFile, projectsFolder } from "../e2e/harness.mjs";
import { fillerWorkflow } from "./fillerWorkflow.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const interfaceDir = path.join(root, "interface");
const require = createRequire(path.join(root, "tests/e2e/package.json"));
const { By, Key } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 5);
const counts = (process.argv[3] ?? "300,10000").split(",").map(Number);
const fill = Number(process.env.BENCH_FILL ?? 0);

async function interfaceModule(file) {
  const { runnerImport } = await import(createRequire(path.join(interfaceDir, "package.json")).resolve("vite"));
  const { module } = await runnerImport(path.join(interfaceDir, file), {
    configFile: false,
    root: interfaceDir,
    logLevel: "error",
  });
  return module;
}

async function buildWorkflow(id, nodeCount) {
  const { defaultNodeData } = await interfaceModule("editor/canvas/defaultNodeData.ts");
  const kinds = ["ImageNode", "VideoNode", "TextNode", "AudioNode", "MediaUploadNode"];
  const nodes = [];
  const edges = [];
  for (let i = 0; i < nodeCount; i++) {
    const kind = kinds[i % kinds.length];
    nodes.push({
      id: `${kind}-${i}`,
      type: kind,
      position: { x: (i % 100) * 320, y: Math.floor(i / 100) * 260 },
      data: defaultNodeData(kind),
      measured: { width: 240, height: 180 },
    });
    if (i > 0) {
      edges.push({
        id: `e-${nodes[i - 1].id}-${nodes[i].id}`,
        source: nodes[i - 1].id,
        target: nodes[i].id,
        targetHandle: "port:prompt",
        type: "output",
        data: { portType: "text" },
      });
    }
  }
  const now = Date.now();
  return { id, name: `Workflow of ${nodeCount}`, createdAt: now, lastModified: now, nodes, edges, viewport: { x: 0, y: 0, zoom: 1 } };
}

const instrument = `
  if (!window.__saveBench) {
    const bench = (window.__saveBench = { writes: [], longest: 0, last: performance.now() });
    const realFetch = window.fetch.bind(window);
    window.fetch = (input, init) => {
      const url = String(input);
      if (!url.includes("write_project")) return realFetch(input, init);
      const write = { start: performance.now(), bytes: typeof init?.body === "string" ? init.body.length : 0 };
      bench.writes.push(write);
      return realFetch(input, init).then((res) => { write.end = performance.now(); return res; });
    };
    const tick = () => {
      const now = performance.now();
      bench.longest = Math.max(bench.longest, now - bench.last);
      bench.last = now;
      setTimeout(tick, 4);
    };
    tick();
    document.addEventListener("keydown", (e) => { if (e.key === "Enter") bench.enter = performance.now(); }, true);
  }
  window.__saveBench.writes.length = 0;
  window.__saveBench.longest = 0;
  window.__saveBench.last = performance.now();
  window.__saveBench.enter = undefined;`;

async function renameOnce(driver, from, to) {
  await driver.executeScript(instrument);
  const card = await driver.findElement(By.xpath(`//article[.//button[normalize-space()=${JSON.stringify(from)}]]`));
  // Renamed from the card's menu (a click on the card would open it); the
  // menu's chunk may still be on its way at the first press.
  for (let attempt = 0; ; attempt++) {
    await driver.actions().move({ origin: card }).perform();
    await (await card.findElement(By.css("button[aria-label='Workflow actions']"))).click();
    try {
      await clickText(driver, "Rename", { tag: "div", timeout: 2000 });
      break;
    } catch (error) {
      if (attempt === 5) throw error;
      await driver.actions().sendKeys(Key.ESCAPE).perform();
    }
  }
  // The rename box takes the focus with its whole text selected.
  await driver.wait(
    () => driver.executeScript(`const e = document.activeElement;
      return e?.tagName === "INPUT" && e.selectionStart === 0 && e.selectionEnd === e.value.length && e.value.length > 0;`),
    5000,
    "the rename box did not take the focus",
  );
  await driver.actions().sendKeys(to, Key.ENTER).perform();
  const result = await driver.wait(
    async () =>
      driver.executeScript(`const b = window.__saveBench;
        const w = b.writes[b.writes.length - 1];
        return w && w.end !== undefined ? { enter: b.enter, start: w.start, end: w.end, bytes: w.bytes, longest: b.longest } : null;`),
    60000,
    "the rename was not written",
  );
  return {
    toWrite: result.start - result.enter,
    write: result.end - result.start,
    total: result.end - result.enter,
    held: result.longest,
    bytes: result.bytes,
  };
}

function webProcessMemory(homeDir) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      if (!readFileSync(`/proc/${entry}/environ`, "utf8").includes(`HOME=${homeDir}`)) continue;
      const status = readFileSync(`/proc/${entry}/status`, "utf8");
      return { rss: Number(/VmRSS:\s+(\d+)/.exec(status)[1]), anon: Number(/RssAnon:\s+(\d+)/.exec(status)[1]) };
    } catch {}
  }
  return null;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.round(Math.min(...values))}–${Math.round(Math.max(...values))}`;

const home = makeHome();
try {
  const workflows = [];
  for (const count of counts) workflows.push(await buildWorkflow(`save-bench-${count}`, count));
  plantProjects(home, workflows);
  if (fill > 0) {
    for (let w = 0; w < fill; w += 50) {
      plantProjects(home, Array.from({ length: Math.min(50, fill - w) }, (_, k) => fillerWorkflow(w + k)));
    }
    const bytes = readdirSync(projectsFolder(home)).reduce((sum, f) => sum + statSync(path.join(projectsFolder(home), f)).size, 0);
    console.log(`stored: ${readdirSync(projectsFolder(home)).length} workflows, ${(bytes / 1048576).toFixed(0)} MiB`);
  }
  const launched = performance.now();
  const app = await launchApp(home);
  if (fill > 0) {
    const total = workflows.length + fill;
    await app.driver.wait(
      async () => (await app.driver.findElements(By.xpath(`//*[normalize-space(.)="${total} workflows"]`))).length > 0,
      300000,
    );
    const shown = performance.now() - launched;
    const inPage = await app.driver.executeScript("return performance.now()");
    // The records read behind the first page.
    const allIn = await app.driver.wait(
      () => app.driver.executeScript(`return performance.getEntriesByName("projects-read")[0]?.startTime ?? null;`),
      300000,
    );
    await new Promise((r) => setTimeout(r, 3000));
    const memory = webProcessMemory(home.home);
    console.log(
      `home page with ${total} workflows: shown ${Math.round(shown)} ms after launch (${Math.round(inPage)} ms in the page), ` +
        `every record in at ${Math.round(allIn)} ms in the page; ` +
        `web process ${Math.round(memory.rss / 1024)} MiB, of it anonymous ${Math.round(memory.anon / 1024)} MiB`,
    );
  }
  try {
    for (const workflow of workflows) {
      const figures = [];
      let name = workflow.name;
      for (let run = 0; run < runs; run++) {
        const next = `${workflow.name} (${run + 1})`;
        figures.push(await renameOnce(app.driver, name, next));
        name = next;
      }
      const size = statSync(projectFile(home, workflow.id)).size;
      console.log(`${workflow.nodes.length} nodes, ${workflow.edges.length} edges, file ${(size / 1048576).toFixed(2)} MiB, ${runs} saves:`);
      for (const [key, label] of [
        ["toWrite", "Enter to the write going out"],
        ["write", "the write, to its answer"],
        ["total", "in all"],
        ["held", "longest stretch the page was held"],
      ]) {
        const values = figures.map((f) => f[key]);
        console.log(`  ${label}: median ${Math.round(median(values))} ms (${range(values)})`);
      }
    }
  } finally {
    await app.quit();
  }
} finally {
  home.remove();
}
