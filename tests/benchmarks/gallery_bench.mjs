// Gallery benchmark: the panel over a history of 100,000 records in the
// real app. Measures the gallery's statements in SQLite alone and through the
// SQL bridge, the time from the Gallery button to the first painted grid (all
// visible images decoded and drawn), and the frame times while the grid is
// scrolled; the same opening and scrolling over the floor's page in the bare
// window (gallery_floor.mjs), in the same runs.
//
//   node tests/benchmarks/gallery_bench.mjs [runs]   (under xvfb-run)
//   VELLARION_BASELINE=<another build of the app> adds it to the same runs.
//
// The database is written before the app starts, with the interface's own
// CREATE TABLE statement (and nothing else), through the sqlite3 program; the
// records point at 60 real PNG files in the Outputs folder.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { createWorkflow, launchApp, makeHome, tableStatements } from "../e2e/harness.mjs";
import { buildBareWebview } from "./bareWebview.mjs";
import { launchBareWindow } from "./canvas_floor.mjs";
import { withFreshDisplay } from "./freshDisplay.mjs";
import { gallerySceneScript } from "./gallery_floor.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "tests/e2e/package.json"));
const { Builder } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 3);
const binary = process.env.VELLARION_BINARY ?? path.join(root, "build/src/vellarion");
const verbose = Boolean(process.env.BENCH_VERBOSE);
// A style sheet added to the page before the measurements, to find what the
// frames cost by hiding or simplifying parts of it (the app is unchanged).
const extraStyle = process.env.BENCH_STYLE ?? "";

// The images' side in pixels; BENCH_IMAGE_SIZE=128 shows what images of
// about the cards' size would take instead (what the engine decodes and
// scales is then what a card shows).
const IMAGE_SIZE = Number(process.env.BENCH_IMAGE_SIZE ?? 512);
const RECORDS = 100_000;
const FILES = 60;
const QUERY_REPEATS = 20;
const FRAME_MS = 1000 / 60;
const PAGE = 60;
const generations = tableStatements("generationsTable.ts");
// The statements measured, with their values as the panel sends them; "no
// match" is a search that reads every row and finds none.
const STATEMENTS = {
  list: [generations.LIST_GENERATIONS, [PAGE, 0]],
  search: [generations.SEARCH_GENERATIONS, ["cat", PAGE, 0]],
  noMatch: [generations.SEARCH_GENERATIONS, ["zebra", PAGE, 0]],
};

// 60 PNGs of 512 x 512 (GStreamer's test patterns) and 100,000 rows, one a
// second, every seventh prompt holding "cat", every tenth record a text.
function seed(home) {
  const outputs = path.join(home.documents, "Vellarion", "Outputs", "2026-01-01");
  mkdirSync(outputs, { recursive: true });
  for (let i = 0; i < FILES; i++) {
    const pipeline = `videotestsrc num-buffers=1 pattern=${i % 25} ! video/x-raw,width=${IMAGE_SIZE},height=${IMAGE_SIZE} ! pngenc`;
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
  const dbFile = path.join(configDir, "vellarion.db");
  execFileSync("sqlite3", [dbFile], { input: script });
  // The floor's cards: the newest 60 records' files, null for a text.
  const newest = Array.from({ length: PAGE }, (_, k) => RECORDS - 1 - k);
  return { outputs, dbFile, cards: newest.map((i) => (i % 10 === 0 ? null : `img-${i % FILES}.png`)) };
}

// The statements in SQLite alone (Python's sqlite3 module over the same
// file, the app not running): the milliseconds of each run, its rows and the
// query plan.
const databaseScript = `
import json, sqlite3, sys, time
statements, repeats = json.load(sys.stdin), int(sys.argv[2])
db = sqlite3.connect(sys.argv[1])
out = {}
for name, (query, values) in statements.items():
    times = []
    for _ in range(repeats):
        started = time.perf_counter()
        rows = db.execute(query, values).fetchall()
        times.append((time.perf_counter() - started) * 1000)
    plan = [step[3] for step in db.execute("EXPLAIN QUERY PLAN " + query, values)]
    out[name] = {"times": times, "rows": len(rows), "plan": plan}
print(json.dumps(out))
`;

function databaseFigures(dbFile) {
  const reply = execFileSync("python3", ["-c", databaseScript, dbFile, String(QUERY_REPEATS)], {
    input: JSON.stringify(STATEMENTS),
    encoding: "utf8",
  });
  return Object.fromEntries(
    Object.entries(JSON.parse(reply)).map(([name, r]) => [name, { ...stats(r.times), rows: r.rows, plan: r.plan }]),
  );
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

// From the click on "Gallery": "cards" stops at the first animation frame
// with 60 records counted and the grid drawn, "loaded" at the first frame in
// which every image card in view has its file loaded, "painted" two frames
// after every such image is also decoded (its decode() has resolved), when
// the frame that draws them has been painted.
const openScript = `
  const done = arguments[0];
  const button = document.querySelector("button[title='Gallery']");
  const started = performance.now();
  const since = () => performance.now() - started;
  let cards = null;
  const visibleImages = () => {
    const scroller = document.querySelector("[data-testid='gallery-scroll']");
    const count = document.querySelector("[data-testid='gallery-count']")?.textContent;
    if (!scroller || count !== "60") return null;
    if (cards === null) cards = since();
    const box = scroller.getBoundingClientRect();
    return [...scroller.querySelectorAll("img")].filter((image) => {
      const r = image.getBoundingClientRect();
      return r.bottom > box.top && r.top < box.bottom;
    });
  };
  const frame = () => {
    const images = visibleImages();
    if (images && images.length > 0 && images.every((image) => image.complete && image.naturalWidth > 0)) {
      const loaded = since();
      Promise.all(images.map((image) => image.decode().catch(() => undefined))).then(() =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => done({ cards, loaded, painted: since(), images: images.length })),
        ),
      );
    } else if (since() > 30000) done({ error: "the grid never filled" });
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

// CPU time (ms) of the web process on the given display, by kind of thread:
// the page's main thread, the compositor's software rasteriser (llvmpipe),
// the painting workers, and all of them (the image decoder's threads end
// before the figure is read: their time is in the total only).
const THREAD_KINDS = { WebKitWebProces: "main", "llvmpipe-": "rasteriser", SkiaCPUWorker: "painter" };
const usedTicks = (stat) => {
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);
};
function webProcessCpu(display) {
  const ticks = { total: 0 };
  for (const pid of readdirSync("/proc").filter((entry) => /^\d+$/.test(entry))) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      if (!readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`DISPLAY=${display}`)) continue;
      // The process's own figure holds the threads that have ended too.
      ticks.total += usedTicks(readFileSync(`/proc/${pid}/stat`, "utf8"));
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
        const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
        const kind = Object.entries(THREAD_KINDS).find(([prefix]) => name.startsWith(prefix))?.[1];
        if (kind) ticks[kind] = (ticks[kind] ?? 0) + usedTicks(stat);
      }
    } catch {
      // a process or thread gone meanwhile
    }
  }
  return ticks;
}
const TICK_MS = 10;
const cpuSince = (before, display) =>
  Object.fromEntries(Object.entries(webProcessCpu(display)).map(([k, v]) => [k, (v - (before[k] ?? 0)) * TICK_MS]));

async function openAndScroll(driver, display) {
  const beforeOpen = webProcessCpu(display);
  const open = await driver.executeAsyncScript(openScript);
  if (open.error) throw new Error(open.error);
  open.cpu = cpuSince(beforeOpen, display);
  await driver.sleep(1000);
  const beforeScroll = webProcessCpu(display);
  const scroll = await driver.executeAsyncScript(scrollScript);
  const cpu = cpuSince(beforeScroll, display);
  const perFrame = Object.fromEntries(Object.entries(cpu).map(([k, v]) => [k, v / (scroll.times.length - 1)]));
  return { open, scroll: { ...frameStats(scroll.times), moves: scroll.moves, rowsDrawn: scroll.rows, cpuPerFrame: perFrame } };
}

// The app: the gallery is opened first (on the first run the database gains
// whatever the interface creates beside its table), then the statements go
// through the bridge, then the grid scrolls.
async function appOnce(home, binary) {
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
    const { open, scroll } = await openAndScroll(driver, home.env.DISPLAY);
    const bridge = {};
    for (const [name, [statement, values]] of Object.entries(STATEMENTS)) {
      const result = await driver.executeAsyncScript(queryScript, statement, values, QUERY_REPEATS);
      if (result.error || result.rows !== (name === "noMatch" ? 0 : PAGE)) throw new Error(JSON.stringify(result));
      bridge[name] = stats(result.times);
    }
    // The bridge's own round trip: a statement of one row that reads no table.
    const trip = await driver.executeAsyncScript(queryScript, "SELECT 1", [], QUERY_REPEATS);
    if (trip.error) throw new Error(trip.error);
    bridge.roundTrip = stats(trip.times);
    const [width, height] = await driver.executeScript("return [innerWidth, innerHeight]");
    return { window: `${width} x ${height}`, bridge, open, scroll };
  } finally {
    await app.quit();
  }
}

async function floorOnce(home, bare, cards) {
  const session = await launchBareWindow(bare, Builder, home);
  try {
    const { driver } = session;
    await driver.manage().setTimeouts({ script: 120000 });
    await driver.executeScript(gallerySceneScript, cards);
    await driver.sleep(500);
    return await openAndScroll(driver, home.env.DISPLAY);
  } finally {
    await session.quit();
  }
}

if (!existsSync(binary)) throw new Error(`no app binary at ${binary} (set VELLARION_BINARY)`);
// VELLARION_BASELINE names another build of the app, measured in the same
// runs (interleaved) over a database of its own, seeded the same way.
const baseline = process.env.VELLARION_BASELINE;
const bare = buildBareWebview();
const homes = [makeHome(), ...(baseline ? [makeHome()] : [])];
try {
  const started = Date.now();
  const seeded = homes.map(seed);
  const { outputs, cards } = seeded[0];
  console.log(`seeded ${RECORDS} records in ${((Date.now() - started) / 1000 / homes.length).toFixed(1)} s`);
  const programs = [
    { name: binary, home: homes[0], dbFile: seeded[0].dbFile, binary },
    ...(baseline ? [{ name: `baseline ${baseline}`, home: homes[1], dbFile: seeded[1].dbFile, binary: baseline }] : []),
  ];
  for (const home of homes) home.env.BARE_WEBVIEW_FILES = outputs;
  const floors = [];
  const results = programs.map(() => []);
  for (let run = 0; run < runs; run++) {
    // Each program on an X server of its own (see freshDisplay.mjs).
    floors.push(await withFreshDisplay(homes[0].env, () => floorOnce(homes[0], bare, cards)));
    if (verbose) console.log("floor", JSON.stringify(floors.at(-1)));
    for (const [i, program] of programs.entries()) {
      const app = await withFreshDisplay(program.home.env, () => appOnce(program.home, program.binary));
      results[i].push({ ...app, database: databaseFigures(program.dbFile) });
      if (verbose) console.log(program.name, JSON.stringify(results[i].at(-1)));
    }
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const ms = (x) => `${x.toFixed(1)} ms`;
  const f = (pick) => median(floors.map(pick));
  const cpu = (pick, list) =>
    ["total", ...Object.values(THREAD_KINDS)]
      .map((kind) => `${kind} ${median(list.map((r) => pick(r)[kind] ?? 0)).toFixed(0)}`)
      .join(", ");
  const scrolling = (label, list) => {
    const s = (field) => median(list.map((r) => r.scroll[field]));
    console.log(
      `scrolling, ${label}: frame median ${ms(s("median"))} (${(s("median") / FRAME_MS).toFixed(2)}x the 60 Hz frame), ` +
        `p95 ${ms(s("p95"))}, max ${ms(s("max"))}, dropped ${(s("dropped") * 100).toFixed(0)} %, ` +
        `rows drawn ${s("rowsDrawn")} of 20; web process CPU ms a frame: ${cpu((r) => r.scroll.cpuPerFrame, list)}`,
    );
  };
  console.log(`runs: ${runs}; window ${results[0][0].window}; images of ${IMAGE_SIZE} x ${IMAGE_SIZE}; medians over the runs`);
  console.log(
    `floor: Gallery click to the cards drawn ${ms(f((r) => r.open.cards))}, to the visible images loaded ` +
      `${ms(f((r) => r.open.loaded))}, to them painted ${ms(f((r) => r.open.painted))}; ` +
      `web process CPU ms to painted: ${cpu((r) => r.open.cpu, floors)}`,
  );
  scrolling("floor", floors);
  for (const [i, program] of programs.entries()) {
    const list = results[i];
    const m = (pick) => median(list.map(pick));
    console.log(`== ${program.name}`);
    for (const [name, label] of [
      ["list", `newest ${PAGE} of ${RECORDS}`],
      ["search", `search "cat", newest ${PAGE}`],
      ["noMatch", "search without a match"],
    ]) {
      const db = m((r) => r.database[name].median);
      const through = m((r) => r.bridge[name].median);
      console.log(
        `${label}: in SQLite ${ms(db)} (p95 ${ms(m((r) => r.database[name].p95))}; plan: ` +
          `${list.at(-1).database[name].plan.join(", ")}); through the bridge ${ms(through)} ` +
          `(p95 ${ms(m((r) => r.bridge[name].p95))}), ${(through / db).toFixed(1)}x SQLite's`,
      );
    }
    console.log(`the bridge's round trip (SELECT 1): ${ms(m((r) => r.bridge.roundTrip.median))}`);
    const open = (pick) => {
      const app = m((r) => pick(r.open));
      const floor = f((r) => pick(r.open));
      return `${ms(app)} (${(app / floor).toFixed(2)}x the floor's)`;
    };
    console.log(
      `Gallery click to the cards drawn ${open((o) => o.cards)}, to the visible images loaded ${open((o) => o.loaded)}, ` +
        `to them painted ${open((o) => o.painted)}; ${list[0].open.images} images in view; runs: ` +
        `${list.map((r) => r.open.painted.toFixed(0)).join(", ")} ms (the first with the database as seeded)`,
    );
    console.log(`web process CPU ms from the click to painted: ${cpu((r) => r.open.cpu, list)}`);
    scrolling("app", list);
  }
} finally {
  for (const home of homes) home.remove();
}
