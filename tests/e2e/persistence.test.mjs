// What the app stores survives a restart: local storage (settings), and the
// workflows, one file each in the app's data folder, however many and large
// they are; a save that cannot be written says so, projects an older install
// left in local storage move into the folder, and a file that cannot be read
// is kept aside.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { By, Key } from "selenium-webdriver";
import {
  byText,
  clickText,
  launchApp,
  makeHome,
  plantProjects,
  projectFile,
  projectsFolder,
  readStoredProjects,
  runInQuietPage,
  showWorkflowCard,
  waitForText,
} from "./harness.mjs";

test("local storage written in one run is there in the next", async () => {
  const home = makeHome();
  try {
    let app = await launchApp(home);
    await app.driver.executeScript(`localStorage.setItem("vellarion-probe", "kept")`);
    await app.quit();
    assert.ok(existsSync(path.join(home.home, ".local/share/app.vellarion.desktop")));

    app = await launchApp(home);
    const value = await app.driver.executeScript(`return localStorage.getItem("vellarion-probe")`);
    await app.quit();
    assert.equal(value, "kept");
  } finally {
    home.remove();
  }
});

// A workflow of text nodes, each holding a language model's answer of `chars` characters.
function workflow(id, name, nodeCount, chars, lastModified) {
  const nodes = [];
  for (let i = 0; i < nodeCount; i++) {
    nodes.push({
      id: `TextNode-${i}`,
      type: "TextNode",
      position: { x: (i % 5) * 320, y: Math.floor(i / 5) * 300 },
      data: {
        kind: "TextNode",
        title: "Text",
        runState: "success",
        progress: 1,
        errorMessage: null,
        inputs: { prompt: `Question ${i}` },
        outputType: "text",
        text: `${id} answer ${i}: ${"lorem ipsum ".repeat(chars / 12)}`.slice(0, chars),
        lastSavedPath: null,
      },
    });
  }
  return { id, name, createdAt: lastModified, lastModified, nodes, edges: [], viewport: { x: 0, y: 0, zoom: 0.5 } };
}

const nodesShown = (driver) => driver.executeScript(`return document.querySelectorAll(".react-flow__node").length`);

// Opens a workflow from the home page; resolves once its nodes are on the canvas.
async function openWorkflow(driver, name, nodeCount) {
  await showWorkflowCard(driver, name);
  await clickText(driver, name, { tag: "button" });
  await driver.wait(async () => (await nodesShown(driver)) === nodeCount, 20000, `${name} did not open with ${nodeCount} nodes`);
}

// Adds a text node with its key; resolves once the canvas shows it.
async function addTextNode(driver) {
  const before = await nodesShown(driver);
  await driver.executeScript("document.activeElement?.blur()");
  await driver.actions().sendKeys("t").perform();
  await driver.wait(async () => (await nodesShown(driver)) === before + 1, 10000, "no node was added");
}

const badge = (driver) => driver.findElement(By.css("[data-status]"));

async function waitForBadge(driver, status, text) {
  await driver.wait(async () => (await (await badge(driver)).getAttribute("data-status")) === status, 10000,
    `the badge did not turn ${status}`);
  assert.equal(await (await badge(driver)).getText(), text);
}

const storedNodes = async (driver, id) =>
  (await readStoredProjects(driver)).projects.find((project) => project.id === id)?.nodes.length;

test("workflows holding more than local storage's 5 MB keep saving and come back whole", async () => {
  const home = makeHome();
  const count = 24;
  const planted = [];
  for (let i = 0; i < count; i++) planted.push(workflow(`rich-${i}`, `Rich ${i}`, 20, 12000, 1000 + i));
  plantProjects(home, planted);
  const stored = readdirSync(projectsFolder(home)).reduce(
    (sum, file) => sum + statSync(path.join(projectsFolder(home), file)).size,
    0,
  );
  assert.ok(stored > 5.5 * 1024 * 1024, `only ${stored} bytes planted`);
  let app;
  try {
    app = await launchApp(home);
    const { driver } = app;
    // The first page is drawn with the stored workflows, never without them.
    assert.equal((await driver.findElements(byText("No workflows yet"))).length, 0);
    await waitForText(driver, `${count} workflows`);

    await openWorkflow(driver, "Rich 3", 20);
    await addTextNode(driver);
    await waitForBadge(driver, "saved", "Saved");
    assert.equal(await storedNodes(driver, "rich-3"), 21);
    await addTextNode(driver);
    await waitForBadge(driver, "saved", "Saved");
    assert.equal(await storedNodes(driver, "rich-3"), 22);
    await app.quit();

    app = await launchApp(home);
    await waitForText(app.driver, `${count} workflows`);
    const back = await readStoredProjects(app.driver);
    assert.deepEqual(back.projects.map((p) => p.id).sort(), planted.map((p) => p.id).sort());
    for (const project of back.projects) {
      const original = planted.find((p) => p.id === project.id);
      if (project.id === "rich-3") {
        assert.equal(project.nodes.length, 22);
        // The canvas adds its own fields (sizes, selection) to the nodes it saves.
        assert.deepEqual(
          project.nodes.slice(0, 20).map((n) => n.data),
          original.nodes.map((n) => n.data),
        );
      } else {
        assert.deepEqual(project, original);
      }
    }
    assert.equal(back.activeProjectId, "rich-3");
  } finally {
    await app?.quit();
    home.remove();
  }
});

// The home page is drawn from what the files say of each workflow, and the
// records follow behind it: whatever is done to a workflow as soon as it
// shows acts on its whole record, and every record comes back whole.
test("what is done at once to workflows listed at start acts on their whole records", async () => {
  const home = makeHome();
  const count = 150;
  const planted = [];
  for (let i = 0; i < count; i++) planted.push(workflow(`many-${i}`, `Many ${i}`, 40, 1500, 1000 + i));
  plantProjects(home, planted);
  let app;
  try {
    app = await launchApp(home);
    const { driver } = app;
    await waitForText(driver, `${count} workflows`);
    // The oldest, read last: renamed from its card as soon as the card shows.
    await showWorkflowCard(driver, "Many 0");
    const card = await driver.findElement(By.xpath("//article[.//button[normalize-space()='Many 0']]"));
    await driver.actions().move({ origin: card }).perform();
    await (await card.findElement(By.css("button[aria-label='Workflow actions']"))).click();
    await clickText(driver, "Rename", { tag: "div" });
    await driver.wait(
      () => driver.executeScript(`return document.activeElement?.tagName === "INPUT"`),
      5000,
      "the rename box did not take the focus",
    );
    await driver.actions().sendKeys("Renamed at once", Key.ENTER).perform();
    // Then the second oldest opened.
    await openWorkflow(driver, "Many 1", 40);
    await driver.wait(
      async () => (await readStoredProjects(driver)).projects.some((p) => p.name === "Renamed at once"),
      20000,
      "the rename was not stored",
    );
    await app.quit();

    app = await launchApp(home);
    await waitForText(app.driver, `${count} workflows`);
    const back = await readStoredProjects(app.driver);
    assert.equal(back.projects.length, count);
    for (const project of back.projects) {
      const original = planted.find((p) => p.id === project.id);
      if (project.id === "many-0") {
        assert.equal(project.name, "Renamed at once");
        assert.ok(project.lastModified > original.lastModified);
        assert.deepEqual(project.nodes, original.nodes);
      } else if (project.id !== "many-1") {
        assert.deepEqual(project, original);
      } else {
        assert.deepEqual(
          project.nodes.map((n) => n.data),
          original.nodes.map((n) => n.data),
        );
      }
    }
  } finally {
    await app?.quit().catch(() => {});
    home.remove();
  }
});

test("with local storage all but full, edits are saved and come back after a restart", async () => {
  const home = makeHome();
  let app;
  try {
    app = await launchApp(home);
    const { driver } = app;
    // An older install's workflows under the old key, as large as local storage takes.
    const filled = await runInQuietPage(
      driver,
      `const [full, filler] = arguments;
       const text = (chars) => JSON.stringify({ state: { projects: [full,
         { ...filler, nodes: [{ ...filler.nodes[0], data: { ...filler.nodes[0].data, text: "x".repeat(chars) } }] }],
         activeProjectId: null }, version: 1 });
       let fits = 0, fails = 5300000;
       while (fails - fits > 64) {
         const chars = Math.floor((fits + fails) / 2);
         try { localStorage.setItem("vellarion-projects", text(chars)); fits = chars; } catch { fails = chars; }
       }
       localStorage.setItem("vellarion-projects", text(fits));
       return fits;`,
      workflow("full", "Full", 1, 100, 2000),
      workflow("filler", "Filler", 1, 10, 1000),
    );
    assert.ok(filled > 4_000_000, `local storage took only ${filled} characters`);
    await driver.get("vellarion://localhost/");
    await waitForText(driver, "2 workflows");

    await openWorkflow(driver, "Full", 1);
    for (let i = 0; i < 3; i++) await addTextNode(driver);
    await waitForBadge(driver, "saved", "Saved");
    await app.quit();

    app = await launchApp(home);
    await openWorkflow(app.driver, "Full", 4);
  } finally {
    await app?.quit();
    home.remove();
  }
});

test("a save that cannot be written shows Not saved, keeps the edits and saves them at a later change", async () => {
  const home = makeHome();
  plantProjects(home, [workflow("plan", "Plan", 1, 100, 1000)]);
  let app;
  try {
    app = await launchApp(home);
    const { driver } = app;
    await openWorkflow(driver, "Plan", 1);
    // A folder where the workflow's file is: every write of it fails, as a full disk would.
    const file = projectFile(home, "plan");
    rmSync(file);
    mkdirSync(file);

    await addTextNode(driver);
    await waitForBadge(driver, "failed", "Not saved");
    await waitForText(driver, "Not Saved");
    const toast = await driver.findElement(By.css("[data-sonner-toast]")).getText();
    assert.match(toast, new RegExp(`Failed to save ${file}: Is a directory`));
    assert.ok(statSync(file).isDirectory(), "something was stored in the folder's place");

    await addTextNode(driver);
    await waitForBadge(driver, "failed", "Not saved");
    assert.equal(await nodesShown(driver), 3);
    const toasts = await driver.findElements(byText("Not Saved"));
    assert.ok(toasts.length <= 1, "said more than once");

    rmSync(file, { recursive: true });
    await addTextNode(driver);
    await waitForBadge(driver, "saved", "Saved");
    assert.equal(await storedNodes(driver, "plan"), 4);
  } finally {
    await app?.quit();
    home.remove();
  }
});

test("workflows an older install left in local storage move into the folder without loss", async () => {
  const home = makeHome();
  plantProjects(home, [
    workflow("both-1", "Folder's newer copy", 1, 10, 3000),
    workflow("both-2", "Folder's older copy", 1, 10, 1000),
    workflow("folder-only", "In the folder", 2, 10, 500),
  ]);
  let app;
  try {
    app = await launchApp(home);
    const { driver } = app;
    await waitForText(driver, "3 workflows");
    const legacy = [
      workflow("both-1", "Key's older copy", 1, 10, 2000),
      workflow("both-2", "Key's newer copy", 3, 10, 4000),
      workflow("key-only", "From the key", 2, 10, 100),
    ];
    await runInQuietPage(
      driver,
      `localStorage.setItem("vellarion-projects",
         JSON.stringify({ state: { projects: arguments[0], activeProjectId: "key-only" }, version: 1 }));`,
      legacy,
    );
    await driver.get("vellarion://localhost/");
    await waitForText(driver, "4 workflows");
    const names = await driver.executeScript(`
      return [...document.querySelectorAll("article[aria-labelledby]")]
        .map((card) => document.getElementById(card.getAttribute("aria-labelledby")).textContent);`);
    assert.deepEqual(names, ["Key's newer copy", "Folder's newer copy", "In the folder", "From the key"]);

    await driver.wait(
      async () => (await driver.executeScript(`return localStorage.getItem("vellarion-projects")`)) === null,
      10000,
      "the old key stayed",
    );
    const stored = await readStoredProjects(driver);
    assert.deepEqual(stored.projects, [
      legacy[1],
      workflow("both-1", "Folder's newer copy", 1, 10, 3000),
      workflow("folder-only", "In the folder", 2, 10, 500),
      legacy[2],
    ]);
    assert.equal(stored.activeProjectId, "key-only");
  } finally {
    await app?.quit();
    home.remove();
  }
});

test("a workflow file that cannot be read is kept aside, and the user is told where", async () => {
  const home = makeHome();
  plantProjects(home, [workflow("good", "Good", 1, 10, 1000)]);
  const broken = projectFile(home, "broken");
  writeFileSync(broken, '{"state": {"id": "broken", "name": "Cut off');
  let app;
  try {
    app = await launchApp(home);
    const { driver } = app;
    await waitForText(driver, "1 workflow");
    await waitForText(driver, "Workflows Could Not Be Read");
    const toast = await driver.findElement(By.css("[data-sonner-toast]")).getText();
    const kept = readdirSync(projectsFolder(home)).find((name) => name.startsWith(`${path.basename(broken)}.unreadable-`));
    assert.ok(kept, "the file was not kept aside");
    assert.ok(toast.includes(path.join(projectsFolder(home), kept)), toast);
    assert.ok(!existsSync(broken));
  } finally {
    await app?.quit();
    home.remove();
  }
});

test("files the page cannot read (bytes that are no UTF-8, a byte-order mark) are kept aside, and the others listed and saved", async () => {
  const home = makeHome();
  plantProjects(home, [workflow("good-1", "Good 1", 1, 10, 1000), workflow("good-2", "Good 2", 1, 10, 2000)]);
  const record = (id) => JSON.stringify({ state: workflow(id, id, 1, 10, 500), version: 1 });
  const [head, tail] = record("stray").split('"name":"stray"');
  const planted = {
    // A record cut inside a two-byte character.
    cut: Buffer.concat([Buffer.from(record("cut").slice(0, 60)), Buffer.from([0xc3])]),
    // Bytes that are no UTF-8 inside a string.
    stray: Buffer.concat([Buffer.from(`${head}"name":"st`), Buffer.from([0xff, 0xfe]), Buffer.from(`ray"${tail}`)]),
    // A byte-order mark before a whole record.
    bom: Buffer.from(`\ufeff${record("bom")}`),
  };
  for (const [id, bytes] of Object.entries(planted)) writeFileSync(projectFile(home, id), bytes);
  let app;
  try {
    app = await launchApp(home);
    const { driver } = app;
    assert.equal((await driver.findElements(byText("No workflows yet"))).length, 0);
    await waitForText(driver, "2 workflows");
    await waitForText(driver, "Workflows Could Not Be Read");
    const toasts = await driver.findElements(By.css("[data-sonner-toast]"));
    assert.equal(toasts.length, 1, "said once, in one notice");
    const toast = await toasts[0].getText();
    const names = readdirSync(projectsFolder(home));
    for (const id of Object.keys(planted)) {
      const file = path.basename(projectFile(home, id));
      const kept = names.find((name) => name.startsWith(`${file}.unreadable-`));
      assert.ok(kept, `${id} was not kept aside`);
      assert.ok(toast.includes(path.join(projectsFolder(home), kept)), toast);
      assert.ok(!existsSync(projectFile(home, id)));
    }

    // Saving goes on.
    await openWorkflow(driver, "Good 1", 1);
    await addTextNode(driver);
    await waitForBadge(driver, "saved", "Saved");
    assert.equal(await storedNodes(driver, "good-1"), 2);
    await app.quit();

    // Nothing is left to say at the next start.
    app = await launchApp(home);
    await waitForText(app.driver, "2 workflows");
    const loaded = JSON.parse((await app.invoke("load_projects")).body);
    assert.deepEqual(loaded.unreadable, []);
    assert.deepEqual(loaded.projects.map((entry) => entry.record.state.id).sort(), ["good-1", "good-2"]);
  } finally {
    await app?.quit();
    home.remove();
  }
});
