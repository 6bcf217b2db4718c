// A private Secret Service for a test's temporary HOME
// (scripts/private-keyring.sh), and the Fal key put into it the way the
// settings page does: through the credentials plugin of the bridge.
import { spawnSync } from "node:child_process";
import path from "node:path";
import { until, By } from "selenium-webdriver";
import { repoRoot } from "./harness.mjs";

/** Points `home.env` at a new session bus with an unlocked keyring; answers its stop. */
export function startPrivateKeyring(home) {
  const runtime = path.join(home.home, "run");
  const started = spawnSync(path.join(repoRoot, "scripts/private-keyring.sh"), [runtime], {
    env: home.env,
    encoding: "utf8",
  });
  if (started.status !== 0) throw new Error(`no Secret Service could be started: ${started.stderr}`);
  const [address, pid] = started.stdout.trim().split("\n");
  home.env.DBUS_SESSION_BUS_ADDRESS = address;
  home.env.XDG_RUNTIME_DIR = runtime;
  // The keyring daemon leaves with its bus.
  return () => process.kill(Number(pid));
}

/**
 * Stores the Fal key in the credential store and reloads the page, so that
 * the interface reads it as it does at start.
 */
export async function storeFalKey(app, key) {
  const reply = await app.invoke("plugin:credentials|set", { name: "falApiKey", value: key });
  if (reply.status !== 200) throw new Error(`the key was not stored: ${reply.body}`);
  await app.driver.navigate().refresh();
  await app.driver.wait(until.elementLocated(By.css('#root [data-testid="app-ready"]')), 30000);
}
