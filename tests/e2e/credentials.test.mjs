// The API keys through the page's bridge into a real Secret Service: a
// private session bus with its own gnome-keyring (scripts/private-keyring.sh)
// under the temporary HOME, so the developer's keyring is never touched.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp, makeHome, repoRoot } from "./harness.mjs";

const SECRET = "fal-e2e-5b7c1d9a-do-not-leak";

let home;
let app;
let busPid;

function startPrivateKeyring(env, dir) {
  const started = spawnSync(path.join(repoRoot, "scripts/private-keyring.sh"), [dir], { env, encoding: "utf8" });
  if (started.status !== 0) throw new Error(`no Secret Service could be started: ${started.stderr}`);
  const [address, pid] = started.stdout.trim().split("\n");
  return { address, pid: Number(pid) };
}

function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.join(entry.parentPath ?? entry.path, entry.name));
}

before(async () => {
  home = makeHome();
  const runtime = path.join(home.home, "run");
  const keyring = startPrivateKeyring(home.env, runtime);
  busPid = keyring.pid;
  home.env.DBUS_SESSION_BUS_ADDRESS = keyring.address;
  home.env.XDG_RUNTIME_DIR = runtime;
  app = await launchApp(home);
});

after(async () => {
  await app?.quit();
  if (busPid) process.kill(busPid); // the keyring daemon leaves with its bus
  home?.remove();
});

const call = (command, args) => app.invoke(`plugin:credentials|${command}`, args);

test("a key is stored, read back and deleted from the page", async () => {
  assert.deepEqual(await call("get", { name: "falApiKey" }), { status: 200, type: "application/json", body: "null" });

  assert.equal((await call("set", { name: "falApiKey", value: SECRET })).body, "null");
  assert.equal((await call("set", { name: "replicateApiKey", value: "r8_other" })).status, 200);
  assert.equal((await call("get", { name: "falApiKey" })).body, JSON.stringify(SECRET));

  assert.equal((await call("delete", { name: "falApiKey" })).body, "null");
  assert.equal((await call("get", { name: "falApiKey" })).body, "null");
  assert.equal((await call("delete", { name: "falApiKey" })).status, 200, "deleting a missing entry is no error");
  // The other key's entry is untouched.
  assert.equal((await call("get", { name: "replicateApiKey" })).body, JSON.stringify("r8_other"));
  assert.equal((await call("delete", { name: "replicateApiKey" })).status, 200);
});

test("only the two API keys can be reached, and bad arguments are refused", async () => {
  const cases = [
    ["get", { name: "login" }, "Unknown credential name: expected falApiKey or replicateApiKey"],
    ["delete", { name: "FALAPIKEY" }, "Unknown credential name: expected falApiKey or replicateApiKey"],
    ["get", {}, 'Missing string argument "name"'],
    ["set", { name: "falApiKey", value: 42 }, 'Missing string argument "value"'],
    ["set", `{"name":"falApiKey","value":"${SECRET}"`, "Invalid arguments: expected a JSON object"],
  ];
  for (const [command, args, message] of cases) {
    assert.deepEqual(await call(command, args), { status: 400, type: "text/plain; charset=utf-8", body: message });
  }
});

test("the key appears neither in the app's output nor in any file under HOME", async () => {
  await call("set", { name: "falApiKey", value: SECRET });
  assert.equal((await call("get", { name: "falApiKey" })).body, JSON.stringify(SECRET));
  assert.ok(!app.output().includes(SECRET), "the key is in the driver and app output");
  const files = filesUnder(home.home);
  assert.ok(files.some((file) => file.endsWith(path.join("keyrings", "login.keyring"))), "the keyring is under HOME");
  for (const file of files) {
    assert.ok(!readFileSync(file).includes(SECRET), `the key is readable in ${file}`);
  }
  await call("delete", { name: "falApiKey" });
});
