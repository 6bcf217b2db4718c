// The settings page in the real app: the Fal key into a private Secret
// Service (read back with secret-tool) and never into local storage, drafts
// that leave with the page, a key change while the Secret Service is down,
// the output folder chosen in the real GTK dialog and honoured by the save
// command, and the interface scale across a restart.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { after, afterEach, before, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { answerFileChooser } from "./fileChooser.mjs";
import {
  clickText,
  launchApp,
  makeHome,
  mediaServerPortFromOutput,
  readStoredJson,
  runInQuietPage,
  waitForText,
} from "./harness.mjs";
import { KEYRING_PASSWORD, lockKeyring, startKeyringPrompter, startPrivateKeyring } from "./privateKeyring.mjs";

const IDENTIFIER = "app.vellarion.desktop";
const KEY = "fal-e2e-settings-7c41b2";
const BANNER = "Add your fal.ai API key to start generating.";
const keyField = By.css("input[placeholder='fal_...']");

// A 1 x 1 PNG, served by a small server of the test's own for the save command to fetch.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==",
  "base64",
);
let imageServer;
let imageUrl;

before(async () => {
  imageServer = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "image/png", "Content-Length": PNG.length });
    res.end(PNG);
  });
  await new Promise((resolve) => imageServer.listen(0, "127.0.0.1", resolve));
  imageUrl = `http://127.0.0.1:${imageServer.address().port}/out/result.png`;
});

after(async () => {
  await new Promise((resolve) => imageServer.close(resolve));
});

let running = [];

afterEach(async () => {
  for (const entry of running.reverse()) {
    await entry.app?.quit();
    entry.prompter?.stop();
    entry.stopKeyring?.();
    entry.home.remove();
  }
  running = [];
});

/** A temporary HOME with a private keyring, the keyring left running unless `keyring` is "stopped". */
function newHome({ keyring = "running" } = {}) {
  const home = makeHome();
  const entry = { home };
  running.push(entry);
  const stop = startPrivateKeyring(home);
  if (keyring === "stopped") stop();
  else entry.stopKeyring = stop;
  return entry;
}

async function launch(entry) {
  await entry.app?.quit();
  entry.app = await launchApp(entry.home);
  return entry.app.driver;
}

/** The key as the Secret Service holds it, or null when there is no entry. */
function keyringEntry(home) {
  const found = spawnSync("secret-tool", ["lookup", "service", IDENTIFIER, "account", "falApiKey"], {
    env: home.env,
    encoding: "utf8",
  });
  if (found.status === 0) return found.stdout;
  assert.equal(found.stderr, "", `secret-tool failed: ${found.stderr}`);
  return null;
}

async function localStorageText(driver) {
  return driver.executeScript(
    `return Object.keys(localStorage).map((k) => k + "=" + localStorage.getItem(k)).join("\\n")`,
  );
}

async function openSettings(driver) {
  await driver.get("vellarion://localhost/settings");
  await waitForText(driver, "API Keys", { tag: "h1" });
  return driver.wait(until.elementLocated(keyField), 10000);
}

/** Waits until the key field shows `text` (the stored key arrives shortly after start). */
async function keyFieldShows(driver, text) {
  await driver.wait(async () => (await (await driver.findElement(keyField)).getAttribute("value")) === text, 10000,
    `the key field does not show "${text}"`);
}

async function replaceKey(driver, text) {
  const field = await driver.findElement(keyField);
  await field.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  if (text) await field.sendKeys(text);
}

async function saveAndWaitForSaved(driver) {
  await clickText(driver, "Save Settings", { tag: "button" });
  await waitForText(driver, "Saved", { tag: "button" });
}

async function bannerShown(driver) {
  await driver.get("vellarion://localhost/");
  await driver.wait(until.elementLocated(By.xpath("//h1[starts-with(., 'Good ')]")), 10000);
  // The key arrives from the credential store shortly after the page shows.
  await driver.sleep(500);
  return (await driver.findElements(By.xpath(`//p[normalize-space(.)='${BANNER}']`))).length > 0;
}

test("a key typed and saved is in the Secret Service, never in local storage; leaving unsaved keeps it; clearing deletes it", async () => {
  const entry = newHome();
  const driver = await launch(entry);
  assert.equal(await bannerShown(driver), true, "a fresh start shows the key banner");

  await clickText(driver, "Add Key", { tag: "a" });
  await driver.wait(until.elementLocated(keyField), 10000);
  await (await driver.findElement(keyField)).sendKeys(KEY);
  await saveAndWaitForSaved(driver);
  assert.equal(keyringEntry(entry.home), KEY);
  assert.ok(!(await localStorageText(driver)).includes(KEY), "the key is in local storage");
  // "Back" leads to the canvas, which sends a user without workflows home.
  await clickText(driver, "Back", { tag: "a" });
  await driver.wait(async () => (await driver.executeScript("return location.pathname")) === "/", 10000);
  assert.equal(await bannerShown(driver), false, "the banner stays after saving a key");

  // Changed but not saved: the stored key stays, and the page shows it again.
  await openSettings(driver);
  await keyFieldShows(driver, KEY);
  await replaceKey(driver, "fal-not-saved");
  await clickText(driver, "Back", { tag: "a" });
  await driver.wait(async () => (await driver.executeScript("return location.pathname")) === "/", 10000);
  assert.equal(keyringEntry(entry.home), KEY);
  await openSettings(driver);
  await keyFieldShows(driver, KEY);

  // Cleared and saved: the entry goes, and the banner is back.
  await replaceKey(driver, "");
  await saveAndWaitForSaved(driver);
  assert.equal(keyringEntry(entry.home), null);
  assert.equal(await bannerShown(driver), true);

  // The key saved last is the one the next start reads.
  await openSettings(driver);
  await (await driver.findElement(keyField)).sendKeys(KEY);
  await saveAndWaitForSaved(driver);
  const restarted = await launch(entry);
  await openSettings(restarted);
  await keyFieldShows(restarted, KEY);
});

for (const change of ["changed", "removed"]) {
  test(`a key ${change} while the Secret Service is down shows the failure and does not come back at the next start`, async () => {
    const entry = newHome({ keyring: "stopped" });
    let driver = await launch(entry);
    // A settings record of an older version, holding its key.
    await runInQuietPage(
      driver,
      `localStorage.setItem("vellarion-settings", JSON.stringify({ version: 0, state: {
         falApiKey: "fal-older-record", outputDirectory: "~/Documents/Vellarion/Outputs", isDarkTheme: true,
         analyticsEnabled: true, uiScale: 1, theme: "dark", lastSeenVersion: "0.1.3" } }));`,
    );
    await openSettings(driver);
    // The key could not move into the Secret Service, so it is still used from the record.
    await keyFieldShows(driver, "fal-older-record");

    await replaceKey(driver, change === "changed" ? "fal-new-key" : "");
    await clickText(driver, "Save Settings", { tag: "button" });
    const alert = await driver.wait(until.elementLocated(By.css("[role='alert']")), 10000);
    assert.match(await alert.getText(), /^The Fal key was not saved: Credential store unavailable: /);
    await driver.sleep(300);
    assert.equal((await driver.findElements(By.xpath("//button[normalize-space(.)='Saved']"))).length, 0);
    const record = await readStoredJson(driver, "vellarion-settings");
    assert.equal("falApiKey" in record.state, false, "the older key is still in the record");

    driver = await launch(entry);
    assert.equal(await bannerShown(driver), true, "a key came back at the next start");
    await openSettings(driver);
    await driver.sleep(500);
    assert.equal(await (await driver.findElement(keyField)).getAttribute("value"), "");
  });
}

test("a key in a locked keyring is kept: an unlock that cannot be shown or is refused says so, nothing is written over it, and the keyring's own prompt unlocks it", async () => {
  const entry = newHome();
  await launch(entry);
  assert.equal((await entry.app.invoke("plugin:credentials|set", { name: "falApiKey", value: KEY })).status, 200);
  lockKeyring(entry.home);

  // No prompt can be shown (no prompter runs): the banner says why there is no key.
  // The page is not loaded again from here on: each start reads the key again.
  const driver = await launch(entry);
  const readError = "Your fal.ai API key could not be read: The keyring is locked";
  await waitForText(driver, readError, { tag: "p" });
  assert.equal((await driver.findElements(By.xpath("//a[normalize-space(.)='Add Key']"))).length, 0);

  // The keyring's prompt shows at "Try Again"; the user refuses it.
  entry.prompter = await startKeyringPrompter(entry.home);
  const tryAgain = By.xpath("//button[normalize-space(.)='Try Again']");
  await (await driver.findElement(tryAgain)).click();
  await entry.prompter.cancel();
  // The prompt showed while the read was under way; once it is answered the button is free again.
  await driver.wait(async () => (await driver.findElement(tryAgain)).isEnabled(), 10000);
  await waitForText(driver, readError, { tag: "p" });

  // The settings page shows it too, and saving writes nothing over the stored key.
  await clickText(driver, "Settings", { tag: "a" });
  const field = await driver.wait(until.elementLocated(keyField), 10000);
  await waitForText(driver, "The stored key could not be read: The keyring is locked", { tag: "p" });
  assert.equal(await field.getAttribute("value"), "");
  assert.equal(await field.getAttribute("readonly"), "true");
  await field.sendKeys("fal-over-the-stored-key");
  await saveAndWaitForSaved(driver);

  // Unlocked at the next prompt: the stored key arrives, unchanged.
  await (await driver.findElement(tryAgain)).click();
  await entry.prompter.answer(KEYRING_PASSWORD);
  await keyFieldShows(driver, KEY);
  assert.equal(await (await driver.findElement(keyField)).getAttribute("readonly"), null);
  assert.equal(keyringEntry(entry.home), KEY);
  await clickText(driver, "Back", { tag: "a" });
  await driver.wait(async () => (await driver.executeScript("return location.pathname")) === "/", 10000);
  await driver.wait(until.elementLocated(By.xpath("//h1[starts-with(., 'Good ')]")), 10000);
  assert.equal((await driver.findElements(By.css("section[aria-label='Fal API key']"))).length, 0);
});

// The box's text as written (the driver reads no text cut with an ellipsis).
const shownFolder = (driver) =>
  driver.executeScript(`return document.querySelector("[data-testid='output-directory']").textContent`);

test("an output folder under Documents is chosen in the dialog, saved into, shown and played; one outside is refused", async () => {
  const entry = newHome();
  const driver = await launch(entry);
  const chosen = path.join(entry.home.documents, "Renders");
  const outside = path.join(entry.home.home, "Elsewhere");
  mkdirSync(chosen, { recursive: true });
  mkdirSync(outside, { recursive: true });

  await openSettings(driver);
  await clickText(driver, "Output", { tag: "button" });
  assert.equal(await shownFolder(driver), "~/Documents/Vellarion/Outputs");

  // A folder outside Documents: refused with the reason, the draft unchanged.
  await clickText(driver, "Browse", { tag: "button" });
  await answerFileChooser("Choose Output Directory", outside);
  const alert = await driver.wait(until.elementLocated(By.css("[role='alert']")), 20000);
  assert.equal(await alert.getText(), `Output folder must be inside the Documents folder: ${outside}`);
  assert.equal(await shownFolder(driver), "~/Documents/Vellarion/Outputs");

  await clickText(driver, "Browse", { tag: "button" });
  await answerFileChooser("Choose Output Directory", chosen);
  await driver.wait(async () => (await shownFolder(driver)) === chosen, 20000, "the chosen folder is not shown");
  assert.equal((await driver.findElements(By.css("[role='alert']"))).length, 0);
  await saveAndWaitForSaved(driver);
  const stored = (await readStoredJson(driver, "vellarion-settings")).state.outputDirectory;
  assert.equal(stored, chosen);

  // The save command, given the stored folder as auto-save gives it, writes
  // into its day folder there.
  const reply = await entry.app.invoke("save_generation_result", {
    req: {
      output_url: imageUrl,
      metadata: { prompt: "a dot", model_id: "fal-ai/test", workflow_snapshot: "{}", media_type: "image" },
      output_dir: stored,
    },
  });
  assert.equal(reply.status, 200, reply.body);
  const saved = JSON.parse(reply.body).file_path;
  assert.equal(path.dirname(path.dirname(saved)), chosen);
  assert.match(path.basename(path.dirname(saved)), /^\d{4}-\d{2}-\d{2}$/);
  assert.deepEqual(readFileSync(saved), PNG);

  // Saved there, it still shows (asset scheme) and plays (media server).
  const port = await mediaServerPortFromOutput(entry.app);
  const seen = await driver.executeAsyncScript(
    `const [file, port, done] = arguments;
     const image = new Image();
     image.onload = async () => {
       const head = await fetch("http://127.0.0.1:" + port + "/" + encodeURIComponent(file), { method: "HEAD" });
       done({ image: image.naturalWidth, media: head.status });
     };
     image.onerror = () => done({ image: "failed" });
     image.src = "asset://localhost/" + encodeURIComponent(file);`,
    saved,
    port,
  );
  assert.deepEqual(seen, { image: 1, media: 200 });

  // The save command refuses a folder outside Documents itself, writing nothing.
  const refused = await entry.app.invoke("save_generation_result", {
    req: {
      output_url: imageUrl,
      metadata: { prompt: "", model_id: "", workflow_snapshot: "{}", media_type: "image" },
      output_dir: outside,
    },
  });
  assert.deepEqual([refused.status, refused.body], [400, `Output folder must be inside the Documents folder: ${outside}`]);
  assert.equal(existsSync(path.join(outside, path.basename(path.dirname(saved)))), false);
});

test("150 % applies at once, without saving, and holds after a restart", async () => {
  const entry = newHome();
  let driver = await launch(entry);
  await openSettings(driver);
  await clickText(driver, "Display", { tag: "button" });
  const rootSize = () => driver.executeScript("return document.documentElement.style.fontSize");
  assert.equal(await rootSize(), "");
  const scale = await clickText(driver, "150%", { tag: "button" });
  assert.equal(await rootSize(), "150%");
  assert.equal(await scale.getAttribute("aria-pressed"), "true");

  driver = await launch(entry);
  assert.equal(await rootSize(), "150%");
  await openSettings(driver);
  await clickText(driver, "Display", { tag: "button" });
  const pressed = await driver.findElements(By.xpath("//button[@aria-pressed='true']"));
  assert.deepEqual(await Promise.all(pressed.map((b) => b.getText())), ["150%"]);
});
