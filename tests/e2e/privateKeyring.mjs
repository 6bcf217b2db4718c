// A private Secret Service for a test's temporary HOME
// (scripts/private-keyring.sh), and the Fal key put into it the way the
// settings page does: through the credentials plugin of the bridge; the
// keyring locked, and its unlock prompt answered from the keyboard.
import { spawn, spawnSync } from "node:child_process";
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

/** The login collection's password (scripts/private-keyring.sh). */
export const KEYRING_PASSWORD = "vellarion-test-login";

/** Locks the login collection through the Secret Service, as a desktop does when the session locks. */
export function lockKeyring(home) {
  const locked = spawnSync(
    "dbus-send",
    [
      "--session",
      "--print-reply",
      "--dest=org.freedesktop.secrets",
      "/org/freedesktop/secrets",
      "org.freedesktop.Secret.Service.Lock",
      "array:objpath:/org/freedesktop/secrets/collection/login",
    ],
    { env: home.env, encoding: "utf8" },
  );
  if (locked.status !== 0) throw new Error(`the keyring could not be locked: ${locked.stderr}`);
}

const xdotool = (args) => spawnSync("xdotool", args, { encoding: "utf8" });

/**
 * The desktop's keyring prompt: gcr's prompter, which gnome-keyring asks to
 * show its unlock dialog, on the private bus and the test's display, kept
 * running (GCR_PERSIST; it leaves after 10 s without work otherwise).
 * Resolves once it is on the bus. The test answers the dialog with the
 * keyboard (xdotool).
 */
export async function startKeyringPrompter(home) {
  const child = spawn("/usr/libexec/gcr-prompter", [], { env: { ...home.env, GCR_PERSIST: "1" }, stdio: "ignore" });
  const onBus = () =>
    spawnSync(
      "dbus-send",
      [
        "--session",
        "--print-reply",
        "--dest=org.freedesktop.DBus",
        "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner",
        "string:org.gnome.keyring.SystemPrompter",
      ],
      { env: home.env, encoding: "utf8" },
    ).stdout.includes("boolean true");
  for (let attempt = 0; !onBus(); attempt++) {
    if (attempt === 300 || child.exitCode !== null) {
      child.kill();
      throw new Error("the keyring's prompter did not start");
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }

  const shownPrompt = () =>
    xdotool(["search", "--onlyvisible", "--class", "gcr-prompter"]).stdout.split("\n").find(Boolean);

  // Waits for the prompt's window, then types into it.
  async function keys(typed) {
    let id;
    for (let attempt = 0; !(id = shownPrompt()); attempt++) {
      if (attempt === 300) throw new Error("the keyring's prompt did not show");
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    xdotool(["windowfocus", "--sync", id]);
    for (const args of typed) xdotool(args);
    for (let attempt = 0; shownPrompt(); attempt++) {
      if (attempt === 300) throw new Error("the keyring's prompt stayed");
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  return {
    /** Types the password into the prompt that shows (or is about to) and confirms it. */
    answer: (password) => keys([["type", "--delay", "20", password], ["key", "Return"]]),
    /** Dismisses the prompt, as a user who will not unlock. */
    cancel: () => keys([["key", "Escape"]]),
    /** Whether a prompt shows now. */
    showing: () => shownPrompt() !== undefined,
    stop: () => child.kill(),
  };
}
