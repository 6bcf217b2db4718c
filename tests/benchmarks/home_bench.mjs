// Home page benchmark: the cost of the user's own workflows, in the real app,
// each figure against the empty home in the same run.
//
//   node tests/benchmarks/home_bench.mjs [runs]   (under xvfb-run and dbus-run-session)
//   BENCH_COUNTS=100,1000 (the default) the numbers of workflows stored;
//   VELLARION_BASELINE=<another build of the app> adds it to the same runs
//   (VELLARION_BASELINE_READS_FIRST=0 when it too draws its first page
//   before every record is in).
//
// Each workflow is planted as its file: 300 text nodes, each holding a
// language model's answer of 600 characters (as save_bench.mjs's BENCH_FILL),
// named "Filler <i>", the highest number the newest. Homes: an empty one, one
// with a single such workflow, and one per count. Every launch has an X
// server of its own and the clock starts when the session is requested.
//
// - Start-up: launch to the newest workflow's card painted (its name exists,
//   then two animation frames pass); for the empty home, to its "No
//   workflows yet" painted. "Every record in": when the page marks
//   "projects-read" (a baseline built before the first page was drawn from
//   the files' summaries reads every record before it: its first page).
// - Memory: the web process's resident set and its anonymous part, 3 s after
//   every record is in, against the empty home's; beside the bytes stored.
// - At each count: a rename from a card's menu, a duplicate, the copy's
//   delete, a search narrowed by its last letter and cleared, scrolling the
//   grid and the list; at the largest count and with one workflow, opening
//   the newest workflow. "Shown": from the input (the Enter, the press on the
//   menu item or button once the menu or the dialog stands still, the key)
//   to the frame after the one whose page shows the change; "held": the
//   longest stretch in which a timer run every 4 ms could not run, from the
//   input to 500 ms after it was shown.
//   Scrolling: the page's scroll area moved 30 px every 16 ms, 300 moves down
//   and back, every animation frame's time recorded. Opening: from the press
//   on the card's name to the canvas's nodes in view drawn (the frame after
//   their count last changed, then a second without change).
//   Opening at once: the same, pressed as soon as the home page shows the
//   card (the records still being read), in launches of their own.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import {
  freePort,
  makeHome,
  plantProjects,
  projectsFolder,
} from "../e2e/harness.mjs";
import { withFreshDisplay } from "./freshDisplay.mjs";
import { fillerWorkflow } from "./fillerWorkflow.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const require = createRequire(path.join(root, "tests/e2e/package.json"));
const { Builder, By, Key, until } = require("selenium-webdriver");

const runs = Number(process.argv[2] ?? 3);
const binary =
  process.env.VELLARION_BINARY ?? path.join(root, "build/src/vellarion");
const baseline = process.env.VELLARION_BASELINE;
const counts = (process.env.BENCH_COUNTS ?? "100,1000").split(",").map(Number);
const verbose = Boolean(process.env.BENCH_VERBOSE);
const REST_MS = 3000;
const FRAME_MS = 1000 / 60;

function plantHome(count) {
  const home = makeHome();
  for (let w = 0; w < count; w += 50) {
    plantProjects(
      home,
      Array.from({ length: Math.min(50, count - w) }, (_, k) =>
        fillerWorkflow(w + k, Date.now() - 86_400_000 + (w + k) * 1000),
      ),
    );
  }
  let bytes = 0;
  if (count > 0) {
    for (const f of readdirSync(projectsFolder(home)))
      bytes += statSync(path.join(projectsFolder(home), f)).size;
  }
  return { home, count, bytes };
}

function webProcessMemory(homeDir) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (
        !readFileSync(`/proc/${entry}/comm`, "utf8").startsWith(
          "WebKitWebProces",
        )
      )
        continue;
      if (
        !readFileSync(`/proc/${entry}/environ`, "utf8")
          .split("\0")
          .includes(`HOME=${homeDir}`)
      )
        continue;
      const status = readFileSync(`/proc/${entry}/status`, "utf8");
      return {
        rss: Number(/VmRSS:\s+(\d+)/.exec(status)[1]),
        anon: Number(/RssAnon:\s+(\d+)/.exec(status)[1]),
      };
    } catch {}
  }
  return null;
}

async function startDriver(env) {
  const port = await freePort();
  const child = spawn("WebKitWebDriver", [`--port=${port}`], {
    env,
    stdio: "ignore",
  });
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break;
    } catch {}
    await new Promise((r) => setTimeout(r, 25));
  }
  return { port, child };
}

const twoFrames = `const done = arguments[0];
  requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));`;

const readMark = `return performance.getEntriesByName("projects-read")[0]?.startTime ?? null;`;

// In the page: a timer every 4 ms that notes the longest stretch it could
// not run, and the time of the inputs the figures start from.
const instrument = `
  if (!window.__homeBench) {
    const bench = (window.__homeBench = { longest: 0, last: performance.now(), input: null });
    const tick = () => {
      const now = performance.now();
      bench.longest = Math.max(bench.longest, now - bench.last);
      bench.last = now;
      setTimeout(tick, 4);
    };
    tick();
    const note = (e) => {
      if (bench.input !== null) return;
      const noted =
        e.type === "keydown" ? bench.key !== undefined && e.key === bench.key : bench.press !== undefined && e.target.closest?.(bench.press);
      if (!noted) return;
      bench.input = performance.now();
      bench.longest = 0;
      bench.last = bench.input;
    };
    document.addEventListener("keydown", note, true);
    document.addEventListener("pointerdown", note, true);
  }
  const [key, press] = arguments;
  Object.assign(window.__homeBench, { input: null, key: key ?? undefined, press: press ?? undefined, longest: 0, last: performance.now() });`;

// Resolves with {shown, held} once the condition (a function body over the
// document) holds: shown at the frame after the one where it first held.
const awaitChange = `
  const [condition, done] = arguments;
  const holds = new Function(condition);
  const bench = window.__homeBench;
  const started = performance.now();
  const frame = () => {
    if (bench.input !== null && holds()) {
      requestAnimationFrame(() => {
        const shown = performance.now() - bench.input;
        setTimeout(() => done({ shown, held: bench.longest }), 500);
      });
    } else if (performance.now() - started > 60000) done({ error: "the change never showed" });
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

const firstCardIs = (name) =>
  `const b = document.querySelector("article [data-workflow-open]"); return b?.textContent === ${JSON.stringify(name)};`;
const noCardNamed = (name) =>
  `return ![...document.querySelectorAll("article [data-workflow-open]")].some((b) => b.textContent === ${JSON.stringify(name)});`;
const cardsAre = (n) =>
  `return document.querySelectorAll("article").length === ${n};`;

async function measure(driver, { key, press }, act, condition) {
  await driver.executeScript(instrument, key ?? null, press ?? null);
  await act();
  const result = await driver.executeAsyncScript(awaitChange, condition);
  if (result.error) throw new Error(result.error);
  return result;
}

// Waits until what the selector finds has finished opening (its animations
// ended), as a person clicks in a menu or a dialog once it stands still.
const settled = (driver, selector) =>
  driver.wait(
    () =>
      driver.executeScript(`const e = document.querySelector(${JSON.stringify(selector)});
      return Boolean(e) && e.getAnimations({ subtree: true }).length === 0;`),
    5000,
  );

const cardLocator = (name) =>
  By.xpath(`//article[.//button[normalize-space()=${JSON.stringify(name)}]]`);

async function openCardMenu(driver, name, item) {
  const card = await driver.wait(
    until.elementLocated(cardLocator(name)),
    10000,
  );
  for (let attempt = 0; ; attempt++) {
    await driver.actions().move({ origin: card }).perform();
    await (
      await card.findElement(By.css("button[aria-label='Workflow actions']"))
    ).click();
    try {
      const found = await driver.wait(
        until.elementLocated(
          By.xpath(`//div[@role='menuitem'][normalize-space()='${item}']`),
        ),
        2000,
      );
      await settled(driver, "[role='menu']");
      return found;
    } catch (error) {
      if (attempt === 5) throw error;
      await driver.actions().sendKeys(Key.ESCAPE).perform();
    }
  }
}

const scrollScript = `
  const done = arguments[0];
  const scroller = document.querySelector("main .overflow-y-auto");
  const times = [];
  let stopped = false;
  const frame = (time) => { if (!stopped) { times.push(time); requestAnimationFrame(frame); } };
  requestAnimationFrame(frame);
  let moves = 0;
  const timer = setInterval(() => {
    scroller.scrollTop += moves < 300 ? 30 : -30;
    if (++moves === 600) {
      clearInterval(timer);
      stopped = true;
      done({ times, cards: document.querySelectorAll("article").length });
    }
  }, 16);`;

function frameStats(times) {
  const intervals = times.slice(1).map((t, i) => t - times[i]);
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const slots = Math.round((times.at(-1) - times[0]) / FRAME_MS);
  const dropped = intervals.reduce(
    (sum, dt) => sum + Math.max(0, Math.round(dt / FRAME_MS) - 1),
    0,
  );
  return {
    median: at(0.5),
    p95: at(0.95),
    max: sorted.at(-1),
    dropped: dropped / slots,
  };
}

const openScript = `
  const [name, done] = arguments;
  const button = [...document.querySelectorAll("article [data-workflow-open]")].find((b) => b.textContent === name);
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
  const frame = () => {
    const now = performance.now();
    const current = shown();
    if (current !== count) { count = current; since = now; painted = null; }
    else if (since !== null && painted === null) painted = now;
    if (count > 0 && painted !== null && now - since > 1000) done({ ms: painted - started, nodes: count });
    else if (now - started > 60000) done({ error: "nodes never settled", nodes: count });
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  button.click();`;

async function interactions(driver, count) {
  const newest = `Filler ${count - 1}`;
  const figures = {};
  const renamed = `${newest} renamed`;
  const rename = async (from, to) => {
    await openCardMenu(driver, from, "Rename").then((item) => item.click());
    await driver.wait(
      () =>
        driver.executeScript(`const e = document.activeElement;
        return e?.tagName === "INPUT" && e.selectionStart === 0 && e.selectionEnd === e.value.length && e.value.length > 0;`),
      5000,
    );
    return measure(
      driver,
      { key: "Enter" },
      () => driver.actions().sendKeys(to, Key.ENTER).perform(),
      firstCardIs(to),
    );
  };
  // The second oldest: the rename moves it to the front.
  const older = `Filler ${count - 2}`;
  figures.rename = await rename(older, renamed);
  await driver.sleep(300);
  const dupItem = await openCardMenu(driver, renamed, "Duplicate");
  figures.duplicate = await measure(
    driver,
    { press: "[role='menuitem']" },
    () => dupItem.click(),
    firstCardIs(`${renamed} (Copy)`),
  );
  await driver.sleep(300);
  (await openCardMenu(driver, `${renamed} (Copy)`, "Delete")).click();
  const confirm = await driver.wait(
    until.elementLocated(
      By.xpath("//div[@role='dialog']//button[normalize-space()='Delete']"),
    ),
    5000,
  );
  await settled(driver, "[role='dialog']");
  figures.delete = await measure(
    driver,
    { press: "[role='dialog'] button" },
    () => confirm.click(),
    noCardNamed(`${renamed} (Copy)`),
  );
  await driver.sleep(300);
  figures.renameBack = await rename(renamed, older);
  await driver.sleep(300);

  // "Filler 1", then its last letter: "Filler 12" (12 and 120 to 129 of 1,000).
  const matching = (text) =>
    Array.from({ length: count }, (_, i) => `filler ${i}`).filter((n) =>
      n.includes(text),
    ).length;
  const search = await driver.findElement(
    By.css("input[aria-label='Search workflows']"),
  );
  await search.sendKeys("Filler 1");
  await driver
    .wait(
      () =>
        driver
          .executeScript(cardsAre(Math.min(matching("filler 1"), 10)))
          .catch(() => false),
      10000,
    )
    .catch(() => {});
  await driver.sleep(500);
  figures.search = await measure(
    driver,
    { key: "2" },
    () => search.sendKeys("2"),
    cardsAre(matching("filler 12")),
  );
  await driver.sleep(300);
  await search.sendKeys(Key.chord(Key.CONTROL, "a"));
  // The name renamed back was the last change: it leads the list again.
  figures.searchCleared = await measure(
    driver,
    { key: "Backspace" },
    () => search.sendKeys(Key.BACK_SPACE),
    firstCardIs(older),
  );
  await driver.sleep(500);

  figures.scrollGrid = await driver.executeAsyncScript(scrollScript);
  figures.scrollGrid = {
    ...frameStats(figures.scrollGrid.times),
    cards: figures.scrollGrid.cards,
  };
  await driver.executeScript(
    `document.querySelector("main .overflow-y-auto").scrollTop = 0;`,
  );
  await (
    await driver.findElement(By.css("button[aria-label='List view']"))
  ).click();
  await driver.sleep(500);
  const list = await driver.executeAsyncScript(scrollScript);
  figures.scrollList = { ...frameStats(list.times), cards: list.cards };
  await driver.executeScript(
    `document.querySelector("main .overflow-y-auto").scrollTop = 0;`,
  );
  await driver.sleep(500);
  return figures;
}

async function openNewest(driver, count) {
  const result = await driver.executeAsyncScript(
    openScript,
    `Filler ${count - 1}`,
  );
  if (result.error) throw new Error(result.error);
  return result;
}

// One launch: start-up, memory, and (with `then`) more in the same session;
// `atOnce`: `then` as soon as the first page is painted, nothing else.
async function launch(program, planted, then, { atOnce = false } = {}) {
  const { home, count } = planted;
  return withFreshDisplay(home.env, async () => {
    const { port, child } = await startDriver(home.env);
    let driver;
    try {
      const started = performance.now();
      driver = await new Builder()
        .usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: "Vellarion",
          "webkitgtk:browserOptions": {
            binary: program.binary,
            args: ["--automation"],
          },
        })
        .build();
      await driver.manage().setTimeouts({ script: 180000 });
      const marker =
        count === 0
          ? By.xpath("//h2[normalize-space()='No workflows yet']")
          : By.xpath(
              `//article//button[normalize-space()='Filler ${count - 1}']`,
            );
      await driver.wait(until.elementLocated(marker), 300000, undefined, 5);
      const inPage = await driver.executeAsyncScript(twoFrames);
      const shown = performance.now() - started;
      if (atOnce) return { shown, inPage, ...(await then(driver)) };
      let allIn = shown;
      let allInPage = inPage;
      if (count > 0 && !program.readsFirst) {
        const mark = await driver.wait(
          () => driver.executeScript(readMark),
          300000,
          "no projects-read mark",
          20,
        );
        allInPage = mark;
        allIn = shown + (mark - inPage);
      }
      await driver.sleep(REST_MS);
      const memory = webProcessMemory(home.home);
      const more = then ? await then(driver) : undefined;
      return { shown, inPage, allIn, allInPage, memory, ...more };
    } finally {
      await driver?.quit().catch(() => {});
      child.kill();
    }
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs) =>
  `${Math.round(Math.min(...xs))}–${Math.round(Math.max(...xs))}`;
const mib = (kib) => kib / 1024;

const programs = [
  { name: "app", binary, readsFirst: false },
  ...(baseline
    ? [
        {
          name: "baseline",
          binary: baseline,
          readsFirst: process.env.VELLARION_BASELINE_READS_FIRST !== "0",
        },
      ]
    : []),
];
const largest = Math.max(...counts);
const homes = { empty: plantHome(0), one: plantHome(1) };
for (const n of counts) homes[n] = plantHome(n);
for (const n of counts)
  console.log(
    `stored: ${n} workflows, ${(homes[n].bytes / 1e6).toFixed(0)} MB`,
  );
try {
  const results = Object.fromEntries(programs.map((p) => [p.name, []]));
  for (let run = 0; run < runs; run++) {
    for (const program of programs) {
      const r = {};
      r.empty = await launch(program, homes.empty);
      r.one = await launch(program, homes.one, async (driver) => ({
        open: await openNewest(driver, 1),
      }));
      for (const n of counts) {
        r[n] = await launch(program, homes[n], async (driver) => ({
          ...(await interactions(driver, n)),
          ...(n === largest ? { open: await openNewest(driver, n) } : {}),
        }));
      }
      // Opened as soon as the home page shows it (the records still read behind it).
      const openAtOnce = async (driver, n) => ({
        open: await openNewest(driver, n),
      });
      r.oneAtOnce = await launch(
        program,
        homes.one,
        (driver) => openAtOnce(driver, 1),
        { atOnce: true },
      );
      r.atOnce = await launch(
        program,
        homes[largest],
        (driver) => openAtOnce(driver, largest),
        {
          atOnce: true,
        },
      );
      results[program.name].push(r);
      if (verbose) console.log(program.name, run, JSON.stringify(r));
    }
  }
  console.log(`runs: ${runs}; medians (range)`);
  for (const program of programs) {
    const list = results[program.name];
    const m = (pick) => median(list.map(pick));
    const rg = (pick) => range(list.map(pick));
    console.log(`== ${program.name}`);
    const empty = (pick) => m((r) => pick(r.empty));
    console.log(
      `empty home: painted ${m((r) => r.empty.shown).toFixed(0)} ms after launch (${rg((r) => r.empty.shown)}), ` +
        `${m((r) => r.empty.inPage).toFixed(0)} ms in the page; web process ${mib(empty((x) => x.memory.rss)).toFixed(0)} MiB, ` +
        `anonymous ${mib(empty((x) => x.memory.anon)).toFixed(0)} MiB`,
    );
    for (const n of [1, ...counts]) {
      const key = n === 1 ? "one" : n;
      const pick = (f) => m((r) => f(r[key]));
      const over = (f) => m((r) => f(r[key]) - f(r.empty));
      const stored = homes[key].bytes;
      const extra = over((x) => x.memory.rss) * 1024;
      console.log(
        `${n} workflows (${(stored / 1e6).toFixed(0)} MB): newest painted ${pick((x) => x.shown).toFixed(0)} ms ` +
          `(${rg((r) => r[key].shown)}), ${over((x) => x.shown).toFixed(0)} ms more than the empty home; ` +
          `every record in ${pick((x) => x.allIn).toFixed(0)} ms (${over((x) => x.allIn).toFixed(0)} more); ` +
          `web process ${mib(pick((x) => x.memory.rss)).toFixed(0)} MiB, ${mib(over((x) => x.memory.rss)).toFixed(0)} MiB over the empty home ` +
          `(${(extra / stored).toFixed(2)}x the stored bytes), anonymous ${mib(over((x) => x.memory.anon)).toFixed(0)} MiB over`,
      );
    }
    for (const n of counts) {
      const at = (f) => m((r) => f(r[n]));
      const rgAt = (f) => range(list.map((r) => f(r[n])));
      for (const action of [
        "rename",
        "duplicate",
        "delete",
        "renameBack",
        "search",
        "searchCleared",
      ]) {
        console.log(
          `${n} workflows, ${action}: shown ${at((x) => x[action].shown).toFixed(0)} ms (${rgAt((x) => x[action].shown)}), ` +
            `page held ${at((x) => x[action].held).toFixed(0)} ms (${rgAt((x) => x[action].held)})`,
        );
      }
      for (const view of ["scrollGrid", "scrollList"]) {
        console.log(
          `${n} workflows, ${view}: frame median ${at((x) => x[view].median).toFixed(1)} ms, p95 ${at((x) => x[view].p95).toFixed(1)}, ` +
            `max ${at((x) => x[view].max).toFixed(1)}, dropped ${(at((x) => x[view].dropped) * 100).toFixed(0)} %, cards drawn ${at((x) => x[view].cards)}`,
        );
      }
    }
    const at = (f) => m((r) => f(r[largest]));
    console.log(
      `open the newest: with one workflow ${m((r) => r.one.open.ms).toFixed(0)} ms (${rg((r) => r.one.open.ms)}), ` +
        `with ${largest} ${at((x) => x.open.ms).toFixed(0)} ms (${rg((r) => r[largest].open.ms)})`,
    );
    console.log(
      `open the newest as soon as the home page shows it: with one workflow ${m((r) => r.oneAtOnce.open.ms).toFixed(0)} ms ` +
        `(${rg((r) => r.oneAtOnce.open.ms)}), with ${largest} ${m((r) => r.atOnce.open.ms).toFixed(0)} ms (${rg((r) => r.atOnce.open.ms)})`,
    );
  }
} finally {
  for (const planted of Object.values(homes)) planted.home.remove();
}
