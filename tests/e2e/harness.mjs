// Starts the real Vellarion executable under WebKitWebDriver, with a
// temporary HOME of its own, and drives it through selenium-webdriver.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readdirSync, readlinkSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Builder, By, until } from "selenium-webdriver";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "../..");
export const binary = process.env.VELLARION_BINARY ?? path.join(repoRoot, "build/src/vellarion");
export const artifactsDir = path.join(repoRoot, "tests/artifacts");

function freePort() {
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
    // The page calls the bridge the way the interface does.
    invoke: (cmd, args = {}) =>
      driver.executeAsyncScript(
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
      ),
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
      // Ending the session closes the app's one window, so the app is gone
      // before the driver can confirm it.
      await driver.quit().catch(() => {});
      driverProcess.kill();
    },
  };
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
