// Starts the real Vellarion executable under WebKitWebDriver, with a
// temporary HOME of its own, and drives it through selenium-webdriver.
import { execFileSync, spawn } from "node:child_process";
import { createHash } from "node:crypto";
import {
  mkdtempSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Builder, By, until } from "selenium-webdriver";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "../..");
export const binary = process.env.VELLARION_BINARY ?? path.join(repoRoot, "build/src/vellarion");
export const artifactsDir = path.join(repoRoot, "tests/artifacts");

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, child) {
  for (let attempt = 0; attempt < 100; attempt++) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

// The web process may still be writing its caches just after the app quits:
// a folder emptied a moment ago can hold a new file again, so start over.
function removeTree(dir) {
  for (let attempt = 1; ; attempt++) {
    try {
      rmSync(dir, { recursive: true, force: true });
      return;
    } catch (error) {
      if (error.code !== "ENOTEMPTY" || attempt === 50) throw error;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 100);
    }
  }
}

// A temporary HOME with its own Documents folder; `env` is what the app sees.
export function makeHome() {
  const home = mkdtempSync(path.join(tmpdir(), "vellarion-e2e-"));
  const documents = path.join(home, "Documents");
  mkdirSync(path.join(documents, "Vellarion", "Uploads"), { recursive: true });
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, ".config"),
    XDG_DATA_HOME: path.join(home, ".local/share"),
    XDG_CACHE_HOME: path.join(home, ".cache"),
  };
  return { home, documents, env, remove: () => removeTree(home) };
}

// The ids of the processes that `parent` started itself.
function childrenOf(parent) {
  const pids = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // The fields after the command name, which is in parentheses and may hold blanks.
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(fields[1]) === parent) pids.push(Number(entry));
    } catch {
      // gone already
    }
  }
  return pids;
}

// Whether a process still runs (one that has ended but is not yet reaped does not).
function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z";
  } catch {
    return false;
  }
}

// The page calls the bridge the way the interface does; resolves with the
// reply's status, content type and text.
export function invokeFromPage(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     fetch("/ipc/" + encodeURIComponent(cmd), {
       method: "POST",
       headers: { "Content-Type": "application/json" },
       body: typeof args === "string" ? args : JSON.stringify(args),
     }).then(async (res) => done({ status: res.status, type: res.headers.get("content-type"),
                                  body: await res.text() }),
             (err) => done({ status: -1, body: String(err) }));`,
    cmd,
    args,
  );
}

// Launches the app (the built executable, or `options.binary`); resolves
// once the interface has rendered into #root.
export async function launchApp(home, options = {}) {
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: home.env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  driverProcess.stdout.on("data", (d) => (output += d));
  driverProcess.stderr.on("data", (d) => (output += d));
  let driver;
  try {
    await waitForDriver(port, driverProcess);
    driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: "Vellarion",
        "webkitgtk:browserOptions": { binary: options.binary ?? binary, args: ["--automation"] },
      })
      .build();
    await driver.wait(until.elementLocated(By.css('#root [data-testid="app-ready"]')), 30000);
  } catch (error) {
    await driver?.quit().catch(() => {});
    driverProcess.kill();
    throw new Error(`${error.message}\n--- driver and app output ---\n${output}`);
  }

  return {
    driver,
    output: () => output,
    invoke: (cmd, args = {}) => invokeFromPage(driver, cmd, args),
    // Like invoke, but hands back the reply's body as Base64, byte for byte
    // (file contents are not text).
    invokeBytes: (cmd, args = {}) =>
      driver.executeAsyncScript(
        `const [cmd, args, done] = arguments;
         fetch("/ipc/" + encodeURIComponent(cmd), { method: "POST", body: JSON.stringify(args) })
           .then(async (res) => {
             const bytes = new Uint8Array(await res.arrayBuffer());
             let binary = "";
             for (let i = 0; i < bytes.length; i += 0x8000) {
               binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
             }
             done({ status: res.status, type: res.headers.get("content-type"), base64: btoa(binary) });
           }, (err) => done({ status: -1, base64: "", error: String(err) }));`,
        cmd,
        args,
      ),
    async quit() {
      const apps = childrenOf(driverProcess.pid);
      // Ending the session closes the app's one window, so the app is gone
      // before the driver can confirm it.
      await driver.quit().catch(() => {});
      // Now and then the app outlives the session for a while; stopping the
      // driver then would leave it running, holding the driver's output
      // open. Wait for it, and end it here if it stays.
      for (let attempt = 0; attempt < 100 && apps.some(isRunning); attempt++) {
        await new Promise((r) => setTimeout(r, 100));
      }
      for (const pid of apps.filter(isRunning)) {
        try {
          process.kill(pid, "SIGTERM");
        } catch (error) {
          if (error.code !== "ESRCH") throw error; // it left meanwhile
        }
      }
      for (let attempt = 0; attempt < 50 && apps.some(isRunning); attempt++) {
        await new Promise((r) => setTimeout(r, 100));
      }
      driverProcess.kill();
    },
  };
}

// A WebDriver session ends when the page's web process dies, and with a
// driver that launched the app the app cannot be reached again. Here the
// test starts the app itself, reachable through WebKit's remote inspector
// (WEBKIT_INSPECTOR_SERVER, with the driver's "--automation"), and the
// driver attaches to it (--target): `reconnect` opens a new session on the
// same running app, as it is after a crash. Resolves once the interface has
// rendered into #root.
export async function launchAttachedApp(home) {
  const inspector = await freePort();
  const port = await freePort();
  let output = "";
  const keep = (child) => {
    child.stdout.on("data", (d) => (output += d));
    child.stderr.on("data", (d) => (output += d));
    return child;
  };
  const appProcess = keep(
    spawn(binary, ["--automation"], {
      env: { ...home.env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` },
      stdio: ["ignore", "pipe", "pipe"],
    }),
  );
  const driverProcess = keep(
    spawn("WebKitWebDriver", [`--port=${port}`, `--target=127.0.0.1:${inspector}`], {
      env: home.env,
      stdio: ["ignore", "pipe", "pipe"],
    }),
  );
  const app = {
    driver: null,
    // The app's own process, which the test started.
    process: appProcess,
    output: () => output,
    invoke: (cmd, args = {}) => invokeFromPage(app.driver, cmd, args),
    async reconnect() {
      await app.driver?.quit().catch(() => {});
      // The app listens for the driver a moment after it starts.
      for (let attempt = 0; ; attempt++) {
        try {
          app.driver = await new Builder()
            .usingServer(`http://127.0.0.1:${port}`)
            .withCapabilities({ browserName: "Vellarion" })
            .build();
          return app.driver;
        } catch (error) {
          if (attempt === 100 || appProcess.exitCode !== null) {
            throw new Error(`${error.message}\n--- driver and app output ---\n${output}`);
          }
          await new Promise((r) => setTimeout(r, 200));
        }
      }
    },
    async quit() {
      await app.driver?.quit().catch(() => {});
      if (appProcess.exitCode === null && appProcess.signalCode === null) {
        const gone = new Promise((resolve) => appProcess.once("exit", resolve));
        appProcess.kill("SIGTERM");
        await gone;
      }
      driverProcess.kill();
    },
  };
  try {
    await waitForDriver(port, driverProcess);
    await app.reconnect();
    await app.driver.wait(until.elementLocated(By.css('#root [data-testid="app-ready"]')), 30000);
  } catch (error) {
    await app.quit();
    throw error;
  }
  return app;
}

// What a window manager would do, for a test under Xvfb, which has none:
// "close <pid>" clicks the close button of the process's window, "unfocus"
// leaves no window with the focus, "focused-pid" gives the process id of the
// window that has it (tests/fakes/fake_window_manager.cpp).
export function windowManager(...args) {
  return execFileSync(path.join(repoRoot, "build/tests/fakes/fake_window_manager"), args, { encoding: "utf8" }).trim();
}

// The web process that shows the page of the app started for `home`.
export function webProcessOf(home) {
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

/**
 * Kills the page's web process of the app started for `home` (attached:
 * launchAttachedApp), runs `whileGone` in the same turn, before any request
 * of either page can be answered here, and once the window has started
 * another web process attaches a new session to the app.
 */
export async function killThePage(app, home, whileGone = () => {}) {
  const killed = webProcessOf(home);
  if (!killed) throw new Error("no web process found");
  process.kill(killed, "SIGKILL");
  whileGone();
  for (let attempt = 0; ; attempt++) {
    const now = webProcessOf(home);
    if (now !== null && now !== killed) break;
    if (attempt >= 300) throw new Error("the window started no new web process");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await app.reconnect();
}

// The port the media server printed on standard error.
export async function mediaServerPortFromOutput(app) {
  for (let attempt = 0; attempt < 100; attempt++) {
    const match = /\[media-server\] listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(app.output());
    if (match) return Number(match[1]);
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no media-server line in the output:\n${app.output()}`);
}

// The ids of the running processes started from `executable` (an absolute path).
export function processesOf(executable) {
  const pids = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) === executable) pids.push(Number(entry));
    } catch {
      // gone already, or not ours to look at
    }
  }
  return pids;
}

// XPath 1.0 has no escapes: a text holding both kinds of quote is spelt with concat().
function xpathLiteral(text) {
  if (!text.includes("'")) return `'${text}'`;
  if (!text.includes('"')) return `"${text}"`;
  return `concat(${text
    .split("'")
    .map((part) => `'${part}'`)
    .join(`, "'", `)})`;
}

// The innermost elements whose whole text, blanks collapsed, is `text`.
export function byText(text, tag = "*") {
  const literal = xpathLiteral(text);
  return By.xpath(
    `//${tag}[normalize-space(.)=${literal} and not(*[normalize-space(.)=${literal}])]`,
  );
}

// Waits for a shown element with exactly this text and hands it back.
export async function waitForText(driver, text, { tag = "*", timeout = 10000 } = {}) {
  return driver.wait(
    async () => {
      for (const element of await driver.findElements(byText(text, tag))) {
        if (await element.isDisplayed().catch(() => false)) return element;
      }
      return false;
    },
    timeout,
    `no shown element with the text "${text}"`,
  );
}

// Waits until no element matches `locator` (a CSS or XPath By). The count is
// taken in the page: asking the driver for the elements themselves races
// with their removal, which it reports as a stale element.
export async function waitUntilGone(driver, locator, timeout = 5000, message = undefined) {
  const count = `const [using, value] = arguments;
    if (using === "css selector") return document.querySelectorAll(value).length;
    return document.evaluate(value, document, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null).snapshotLength;`;
  await driver.wait(
    async () => (await driver.executeScript(count, locator.using, locator.value)) === 0,
    timeout,
    message ?? `${locator} is still shown`,
  );
}

// Clicks an element once a press at its centre would reach it. The driver
// refuses a click whose centre hits nothing of the element (it is clipped,
// or a re-render has not settled yet on a loaded machine); this waits that
// out, and on a timeout says what the centre hits instead.
export async function clickWhenReachable(driver, element, timeout = 5000) {
  let seen;
  await driver.wait(
    async () => {
      seen = await driver.executeScript(
        `const element = arguments[0];
         const r = element.getBoundingClientRect();
         const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
         return hit && element.contains(hit) ? true : (hit?.outerHTML.slice(0, 120) ?? "nothing");`,
        element,
      );
      return seen === true;
    },
    timeout,
    `the element's centre is not reachable: it hits ${seen}`,
  );
  await element.click();
}

export async function clickText(driver, text, options) {
  const element = await waitForText(driver, text, options);
  await element.click();
  return element;
}

// Picks a model in the open model browser once a search has narrowed its
// list to that one card. The list is drawn anew as each answer arrives, which
// may be while its cards are looked up or clicked: then they are looked up again.
export async function pickOnlyModelCard(driver, endpointId, timeout = 10000) {
  await driver.wait(
    async () => {
      try {
        const all = await driver.findElements(By.css("[role='dialog'] button span.truncate"));
        if (all.length !== 1 || (await all[0].getAttribute("textContent")) !== endpointId) return false;
        await driver.findElement(By.xpath(`//*[@role='dialog']//button[.//span[.='${endpointId}']]`)).click();
        return true;
      } catch (error) {
        if (error.name === "StaleElementReferenceError" || error.name === "NoSuchElementError") return false;
        throw error;
      }
    },
    timeout,
    `the search did not narrow the list to ${endpointId}`,
  );
}

// Brings a workflow's card on the home page into view: the page draws only
// the cards in and near its view, so the list is scrolled (down, then from
// its top) until the card is drawn.
export async function showWorkflowCard(driver, name, timeout = 10000) {
  const shown = await driver.executeAsyncScript(
    `const [name, timeout, done] = arguments;
    const started = performance.now();
    const find = () => [...document.querySelectorAll("article [data-workflow-open]")].find((b) => b.textContent === name);
    const step = () => {
      const button = find();
      if (button) {
        button.scrollIntoView({ block: "center" });
        requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
        return;
      }
      const scroller = document.querySelector("[data-testid='home-scroll']");
      if (!scroller || performance.now() - started > timeout) return done(false);
      const atEnd = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
      scroller.scrollTop = atEnd ? 0 : scroller.scrollTop + scroller.clientHeight * 0.8;
      requestAnimationFrame(() => requestAnimationFrame(step));
    };
    step();`,
    name,
    timeout,
  );
  if (!shown) throw new Error(`no card of "${name}" on the home page`);
}

// A pointer drag from one window point to another, in steps as a hand makes
// it. Drag libraries start a drag only once the pointer has travelled a
// little, and count the movement from there: the press is made a few pixels
// before `from`, so that the drag proper runs from `from` to `to`.
export async function dragBetween(driver, from, to, steps = 8) {
  const length = Math.hypot(to.x - from.x, to.y - from.y) || 1;
  const lead = { x: ((to.x - from.x) / length) * 3, y: ((to.y - from.y) / length) * 3 };
  const point = (x, y) => ({
    x: Math.round(x),
    y: Math.round(y),
    origin: "viewport",
    duration: 10,
  });
  let actions = driver
    .actions()
    .move(point(from.x - lead.x, from.y - lead.y))
    .press();
  for (let step = 0; step <= steps; step++) {
    const t = step / steps;
    actions = actions.move(point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
  }
  await actions.release().perform();
}

// The centre of an element, in window coordinates.
export async function centreOf(driver, element) {
  return driver.executeScript(
    `const r = arguments[0].getBoundingClientRect();
     return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    element,
  );
}

// Runs `script` in one of the app's static files, a page of the app's origin
// where none of the app runs, and stays there: the caller opens the next
// page. Local-storage records that a store owns are written this way: a
// store of a running page writes its whole record on every change (the API
// keys arrive from the credential store a while after start), and could
// write over an entry made under it before the next page reads it.
export async function runInQuietPage(driver, script, ...args) {
  await driver.get("vellarion://localhost/vellarion.svg");
  return driver.executeScript(script, ...args);
}

// The app's projects: one file per project in its data folder, named by the
// SHA-256 of the project's id, holding {"state": <the record>, "version": 1};
// "active.json" there holds {"state": {"activeProjectId": …}, "version": 1}.
export const projectsFolder = (home) =>
  path.join(home.env.XDG_DATA_HOME, "app.vellarion.desktop", "projects");
export const projectFile = (home, id) =>
  path.join(projectsFolder(home), `${createHash("sha256").update(id, "utf8").digest("hex")}.json`);

// Stores projects the way the app does (written aside, then renamed), and
// which one is open when `activeProjectId` is given. The app reads them at
// its next start or page load; a running page may write its own projects
// over them meanwhile, so plant before launching or from runInQuietPage.
export function plantProjects(home, projects, { activeProjectId } = {}) {
  mkdirSync(projectsFolder(home), { recursive: true });
  const place = (file, record) => {
    const aside = path.join(path.dirname(file), `.${path.basename(file)}.part-test`);
    writeFileSync(aside, JSON.stringify({ state: record, version: 1 }));
    renameSync(aside, file);
  };
  for (const project of projects) place(projectFile(home, project.id), project);
  if (activeProjectId !== undefined) {
    place(path.join(projectsFolder(home), "active.json"), { activeProjectId });
  }
}

// The stored projects as the app would read them at its next start, newest
// first, and the open project's id; asked of the running app (any page of
// its origin) through its own command.
export async function readStoredProjects(driver) {
  const reply = await driver.executeAsyncScript(
    `const done = arguments[0];
     fetch("/ipc/load_projects", { method: "POST", body: "{}" })
       .then(async (res) => done({ status: res.status, body: await res.text() }),
             (err) => done({ status: -1, body: String(err) }));`,
  );
  if (reply.status !== 200) throw new Error(`load_projects failed: ${reply.body}`);
  const folder = JSON.parse(reply.body);
  const projects = folder.projects
    .map((entry) => entry.record.state)
    .sort((a, b) => b.lastModified - a.lastModified);
  return { projects, activeProjectId: folder.active?.state.activeProjectId ?? null };
}

// A local-storage entry, parsed (null when absent).
export async function readStoredJson(driver, key) {
  const text = await driver.executeScript("return localStorage.getItem(arguments[0])", key);
  return text === null ? null : JSON.parse(text);
}

// From the home page: "New", a name, "Create"; resolves once the canvas shows it.
export async function createWorkflow(driver, name) {
  await clickText(driver, "New", { tag: "button" });
  const field = await driver.wait(
    until.elementLocated(By.css("input[placeholder='Workflow name…']")),
    10000,
  );
  await field.sendKeys(name);
  await clickText(driver, "Create", { tag: "button" });
  await driver.wait(until.elementLocated(By.css(".react-flow__pane")), 10000);
  await waitForText(driver, name, { tag: "button" });
}

// The exported statement constants of an interface table module
// (interface/gallery/<file>), by name: tests run the interface's own SQL.
export function tableStatements(file) {
  const source = readFileSync(path.join(repoRoot, "interface/gallery", file), "utf8");
  const found = {};
  for (const match of source.matchAll(/export const ([A-Z_]+) =\s*("(?:[^"\\]|\\.)*");/g)) {
    found[match[1]] = JSON.parse(match[2]);
  }
  return found;
}

// The desktop's file manager on the private session bus (the fake of
// tests/fakes, which logs each ShowItems call to `log`); resolves once it
// owns its name.
export function startFileManager(log) {
  const child = spawn(path.join(repoRoot, "build/tests/fakes/fake_file_manager"), [log], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`fake file manager exited with ${code}`)));
    child.stdout.on("data", (d) => String(d).includes("ready") && resolve(child));
  });
}

export async function stopFileManager(child) {
  child.removeAllListeners("exit");
  const gone = new Promise((resolve) => child.once("exit", resolve));
  child.kill();
  await gone;
}
