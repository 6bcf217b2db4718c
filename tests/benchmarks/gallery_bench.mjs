// Gallery benchmark: the panel over a history of 100,000 records in the
// real app. Measures the newest-60 query through the SQL bridge, the time
// from the Gallery button to the first painted grid (all visible images
// drawn), and the frame times while the grid is scrolled.
//
//   node tests/benchmarks/gallery_bench.mjs [runs]   (under xvfb-run)
//
// The database is written before the app starts, with the interface's own
// CREATE statement, through the sqlite3 program; the records point at 60
// real PNG files in the Outputs folder.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { createWorkflow, launchApp, makeHome, tableStatements } from "../e2e/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "tests/e2e/package.json"));
const { By } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 3);
const binary = process.env.VELLARION_BINARY ?? path.join(root, "build/src/vellarion");
const verbose = Boolean(process.env.BENCH_VERBOSE);
// A style sheet added to the page before the measurements, to find what the
// frames cost by hiding or simplifying parts of it (the app is unchanged).
const extraStyle = process.env.BENCH_STYLE ?? "";

const RECORDS = 100_000;
const FILES = 60;
const QUERY_REPEATS = 20;
const FRAME_MS = 1000 / 60;
const generations = tableStatements("generationsTable.ts");

// 60 PNGs of 512 x 512 (GStreamer's test pattern) and 100,000 rows, one a
// second, every seventh prompt holding "cat", every tenth record a text.
function seed(home) {
  const outputs = path.join(home.documents, "Vellarion", "Outputs", "2026-01-01");
  mkdirSync(outputs, { recursive: true });
  for (let i = 0; i < FILES; i++) {
    const pipeline = `videotestsrc num-buffers=1 pattern=${i % 25} ! video/x-raw,width=512,height=512 ! pngenc`;
    const file = path.join(outputs, `img-${i}.png`);
    execFileSync("gst-launch-1.0", ["-q", ...pipeline.split(" "), "!", "filesink", `location=${file}`]);
  }
  const configDir = path.join(home.home, ".config", "app.vellarion.desktop");
  mkdirSync(configDir, { recursive: true });
  const base = Date.now() - RECORDS * 1000;
  const script = `${generations.CREATE_GENERATIONS};
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${RECORDS - 1})
    INSERT INTO generations
      SELECT printf('%08x-0000-4000-8000-000000000000', i),
             '${outputs}/img-' || (i % ${FILES}) || '.png',
             'prompt number ' || i || CASE WHEN i % 7 = 0 THEN ' with a cat' ELSE '' END,
             'fal-ai/flux/dev', '{}',
             CASE WHEN i % 10 = 0 THEN 'text' ELSE 'image' END,
             ${base} + i * 1000
      FROM n;`;
  execFileSync("sqlite3", [path.join(configDir, "vellarion.db")], { input: script });
}

// The gallery's own statements through the bridge, as the panel sends them.
const queryScript = `
  const [statement, values, repeats, done] = arguments;
  (async () => {
    const call = (cmd, args) => fetch("/ipc/" + encodeURIComponent(cmd), {
      method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(args),
    }).then(async (res) => { if (!res.ok) throw await res.text(); return res.json(); });
    const db = await call("plugin:sql|load", { db: "sqlite:vellarion.db" });
    const times = [];
    let rows = 0;
    for (let i = 0; i < repeats; i++) {
      const started = performance.now();
      rows = (await call("plugin:sql|select", { db, query: statement, values })).length;
      times.push(performance.now() - started);
    }
    done({ times, rows });
  })().catch((error) => done({ error: String(error) }));`;

// From the click on "Gallery" to the animation frame after the first one in
// which 60 records are counted and every image card in view has its image
// decoded; "cards" stops at the first frame with the cards drawn.
const openScript = `
  const done = arguments[0];
  const button = document.querySelector("button[title='Gallery']");
  const started = performance.now();
  let cards = null;
  const ready = () => {
    const scroller = document.querySelector("[data-testid='gallery-scroll']");
    const count = document.querySelector("[data-testid='gallery-count']")?.textContent;
    if (!scroller || count !== "60") return false;
    if (cards === null) cards = performance.now() - started;
    const box = scroller.getBoundingClientRect();
    const images = [...scroller.querySelectorAll("img")].filter((image) => {
      const r = image.getBoundingClientRect();
      return r.bottom > box.top && r.top < box.bottom;
    });
    return images.length > 0 && images.every((image) => image.complete && image.naturalWidth > 0);
  };
  const frame = () => {
    if (ready()) requestAnimationFrame((now) => done({ painted: now - started, cards }));
    else if (performance.now() - started > 30000) done({ error: "the grid never filled" });
    else requestAnimationFrame(frame);
  };
  button.click();
  requestAnimationFrame(frame);`;

// The grid scrolled as a wheel would, 30 px every 16 ms, to the bottom and
// back twice, while every animation frame's time is recorded.
const scrollScript = `
  const done = arguments[0];
  const scroller = document.querySelector("[data-testid='gallery-scroll']");
  const bottom = scroller.scrollHeight - scroller.clientHeight;
  const times = [];
  let stopped = false;
  const frame = (time) => { if (!stopped) { times.push(time); requestAnimationFrame(frame); } };
  requestAnimationFrame(frame);
  let direction = 1, turns = 0, moves = 0;
  const timer = setInterval(() => {
    scroller.scrollTop = Math.max(0, Math.min(bottom, scroller.scrollTop + direction * 30));
    moves++;
    if ((direction > 0 && scroller.scrollTop >= bottom) || (direction < 0 && scroller.scrollTop <= 0)) {
      direction = -direction;
      if (++turns === 4) {
        clearInterval(timer);
        stopped = true;
        done({ times, moves, bottom, rows: scroller.querySelectorAll("[data-testid='gallery-row']").length });
      }
    }
  }, 16);`;

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), max: sorted.at(-1) };
}

function frameStats(times) {
  const intervals = times.slice(1).map((t, i) => t - times[i]);
  const slots = Math.round((times.at(-1) - times[0]) / FRAME_MS);
  const dropped = intervals.reduce((sum, dt) => sum + Math.max(0, Math.round(dt / FRAME_MS) - 1), 0);
  return { ...stats(intervals), dropped: dropped / slots };
}

async function once(home) {
  const app = await launchApp(home, { binary });
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 120000 });
    await createWorkflow(driver, `Gallery benchmark ${Date.now()}`);
    if (extraStyle) {
      await driver.executeScript(
        "const style = document.createElement('style'); style.textContent = arguments[0]; document.head.append(style);",
        extraStyle,
      );
    }
    const list = await driver.executeAsyncScript(queryScript, generations.LIST_GENERATIONS, [60, 0], QUERY_REPEATS);
    const search = await driver.executeAsyncScript(
      queryScript,
      generations.SEARCH_GENERATIONS,
      ["cat", 60, 0],
      QUERY_REPEATS,
    );
    for (const result of [list, search]) if (result.error || result.rows !== 60) throw new Error(JSON.stringify(result));
    const open = await driver.executeAsyncScript(openScript);
    if (open.error) throw new Error(open.error);
    await driver.sleep(1000);
    const scroll = await driver.executeAsyncScript(scrollScript);
    const [width, height] = await driver.executeScript("return [innerWidth, innerHeight]");
    return {
      window: `${width} x ${height}`,
      list: stats(list.times),
      search: stats(search.times),
      open,
      scroll: { ...frameStats(scroll.times), moves: scroll.moves, rowsDrawn: scroll.rows },
    };
  } finally {
    await app.quit();
  }
}

const home = makeHome();
try {
  const started = Date.now();
  seed(home);
  console.log(`seeded ${RECORDS} records in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  const results = [];
  for (let run = 0; run < runs; run++) {
    const result = await once(home);
    if (verbose) console.log(JSON.stringify(result));
    results.push(result);
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const m = (pick) => median(results.map(pick)).toFixed(1);
  console.log(`runs: ${runs}; window ${results[0].window}; medians over the runs`);
  console.log(`newest 60 of ${RECORDS} (list): median ${m((r) => r.list.median)} ms, p95 ${m((r) => r.list.p95)} ms`);
  console.log(`search "cat", newest 60: median ${m((r) => r.search.median)} ms, p95 ${m((r) => r.search.p95)} ms`);
  console.log(`Gallery click to cards drawn: ${m((r) => r.open.cards)} ms; to every visible image painted: ${m((r) => r.open.painted)} ms`);
  console.log(
    `scrolling: frame median ${m((r) => r.scroll.median)} ms, p95 ${m((r) => r.scroll.p95)} ms, ` +
      `max ${m((r) => r.scroll.max)} ms, dropped ${(median(results.map((r) => r.scroll.dropped)) * 100).toFixed(0)} %, ` +
      `rows drawn ${median(results.map((r) => r.scroll.rowsDrawn))} of 20`,
  );
} finally {
  home.remove();
}
