// First-save benchmark: how long the first edit after opening a large
// workflow takes to reach the disk in the real app.
//
//   node tests/benchmarks/first_save_bench.mjs [runs] [node counts, comma-separated]   (under xvfb-run)
//   taskset -c 0,1 xvfb-run … node tests/benchmarks/first_save_bench.mjs   (on two cores)
//
// Each run plants one workflow of text nodes on a grid (the interface's own
// default data, never measured, no edges), opens it from its card on the
// home page, and as soon as the canvas shows its first nodes (while it still
// draws and measures those ahead of the view) adds a text node with its key. Figures, from the key press: the
// badge's texts as they came, when the workflow's write to disk went out
// and when it was answered (the file written and flushed). Medians over the
// runs, with the range; BENCH_VERBOSE prints every run.
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { launchApp, makeHome, plantProjects } from "../e2e/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const interfaceDir = path.join(root, "interface");
const require = createRequire(path.join(root, "tests/e2e/package.json"));
const { By, until } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 3);
const counts = (process.argv[3] ?? "4000,10000").split(",").map(Number);
const verbose = Boolean(process.env.BENCH_VERBOSE);
const COLUMNS = 50;

async function interfaceModule(file) {
  const { runnerImport } = await import(createRequire(path.join(interfaceDir, "package.json")).resolve("vite"));
  const { module } = await runnerImport(path.join(interfaceDir, file), {
    configFile: false,
    root: interfaceDir,
    logLevel: "error",
  });
  return module;
}

async function buildWorkflow(count) {
  const { defaultNodeData } = await interfaceModule("editor/canvas/defaultNodeData.ts");
  const baseTime = 1_760_000_000_000;
  const nodes = Array.from({ length: count }, (_, i) => ({
    id: `TextNode-${baseTime + i}`,
    type: "TextNode",
    position: { x: (i % COLUMNS) * 320, y: Math.floor(i / COLUMNS) * 300 },
    data: defaultNodeData("TextNode"),
  }));
  const now = Date.now();
  return {
    id: `first-save-${count}`,
    name: `First save ${count}`,
    createdAt: now,
    lastModified: now,
    nodes,
    edges: [],
    viewport: { x: 0, y: 0, zoom: 1 },
  };
}

// Notes every text of the save badge and every write of a workflow, with
// their times, from now on.
const instrument = `
  const bench = (window.__firstSave = { badge: [], writes: [], key: null });
  const realFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    if (!String(input).includes("write_project")) return realFetch(input, init);
    // Only the writes after the key keep their text, to find the edit in.
    const write = { start: performance.now(), body: bench.key === null ? "" : String(init?.body ?? "") };
    bench.writes.push(write);
    return realFetch(input, init).then((res) => { write.end = performance.now(); return res; });
  };
  const text = () => document.querySelector("[data-status]")?.textContent ?? null;
  let last = null;
  const look = () => {
    const now = text();
    if (now !== last) bench.badge.push([(last = now), performance.now()]);
  };
  new MutationObserver(look).observe(document.body, { subtree: true, childList: true, characterData: true });
  look();
  addEventListener("keydown", (e) => { if (e.key === "t" && bench.key === null) bench.key = performance.now(); }, true);
  return true;`;

async function once(workflow) {
  const home = makeHome();
  plantProjects(home, [workflow]);
  const app = await launchApp(home);
  try {
    const { driver } = app;
    const card = await driver.wait(
      until.elementLocated(By.xpath(`//article//button[normalize-space(.)=${JSON.stringify(workflow.name)}]`)),
      60000,
    );
    await driver.executeScript(instrument);
    const opened = await driver.executeScript("return performance.now()");
    await card.click();
    await driver.wait(until.elementLocated(By.css(".react-flow__node")), 120000);
    // The canvas shows the workflow's first nodes: the edit comes while the
    // canvas still draws and measures those ahead of the view.
    await driver.wait(
      () =>
        driver.executeScript(
          `return [...document.querySelectorAll(".react-flow__node")].some((n) => n.style.visibility === "visible");`,
        ),
      300000,
      "no node was drawn",
    );
    await driver.executeScript("document.activeElement?.blur(); window.__firstSave.writes.length = 0;");
    await driver.actions().sendKeys("t").perform();
    const planted = new Set(workflow.nodes.map((node) => node.id));
    let added;
    await driver.wait(
      async () =>
        (added = (
          await driver.executeScript(`return [...document.querySelectorAll(".react-flow__node")].map((n) => n.dataset.id);`)
        ).find((id) => !planted.has(id))),
      300000,
      "the node was not added",
    );
    // The first write that holds the new node.
    const result = await driver.wait(
      () =>
        driver.executeScript(
          `const b = window.__firstSave;
           const w = b.writes.find((w) => w.body.includes(arguments[0]) && w.end !== undefined);
           return w ? { key: b.key, start: w.start, end: w.end, badge: b.badge } : null;`,
          added,
        ),
      300000,
      "the edit was not written",
    );
    const badge = result.badge.filter(([, t]) => t >= opened).map(([text, t]) => [text, t - result.key]);
    return {
      openedToKey: result.key - opened,
      writeOut: result.start - result.key,
      onDisk: result.end - result.key,
      badge,
    };
  } finally {
    await app.quit();
    home.remove();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.round(Math.min(...values))}–${Math.round(Math.max(...values))}`;
const ms = (value) => `${Math.round(value)} ms`;

for (const count of counts) {
  const workflow = await buildWorkflow(count);
  const results = [];
  for (let run = 0; run < runs; run++) {
    const result = await once(workflow);
    results.push(result);
    if (verbose) {
      console.error(
        `${count} nodes, run ${run + 1}: opened to key ${ms(result.openedToKey)}; badge ` +
          result.badge.map(([text, t]) => `${text} at ${ms(t)}`).join(", ") +
          `; write out at ${ms(result.writeOut)}, on disk at ${ms(result.onDisk)}`,
      );
    }
  }
  const field = (name) => results.map((r) => r[name]);
  console.log(
    `${count} text nodes: the edit's write out ${ms(median(field("writeOut")))} (${range(field("writeOut"))}), ` +
      `on disk ${ms(median(field("onDisk")))} (${range(field("onDisk"))}) after the key`,
  );
}
