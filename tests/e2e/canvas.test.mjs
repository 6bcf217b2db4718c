// The workflow editor in the real app: nodes added, moved, wired, duplicated
// and deleted with real pointer and key presses; undo and redo; auto-save
// into local storage, a restart, the project header, and the interface scale.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync } from "node:fs";
import path from "node:path";
import { after, afterEach, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import {
  centreOf,
  clickText,
  createWorkflow,
  dragBetween,
  launchApp,
  makeHome,
  plantProjects,
  readStoredJson,
  readStoredProjects,
  repoRoot,
  runInQuietPage,
  waitForText,
  waitUntilGone,
} from "./harness.mjs";

const homes = [];
let app;

// Every test starts its own app on a fresh HOME; none is left running.
async function start(home = makeHome()) {
  if (!homes.includes(home)) homes.push(home);
  app = await launchApp(home);
  return { home, driver: app.driver };
}

afterEach(async () => {
  await app?.quit();
  app = undefined;
});

after(() => {
  for (const home of homes) home.remove();
});

// What the canvas draws: each node with its kind, its position in canvas
// coordinates (from its transform) and its rectangle in the window.
function shownNodes(driver) {
  return driver.executeScript(`
    // A node the graph library has not placed yet has no position to give.
    return [...document.querySelectorAll(".react-flow__node")].flatMap((element) => {
      const placed = /translate\\(([-\\d.]+)px, ([-\\d.]+)px\\)/.exec(element.style.transform);
      if (!placed) return [];
      const [x, y] = placed.slice(1).map(Number);
      const r = element.getBoundingClientRect();
      return [{
        id: element.dataset.id,
        kind: [...element.classList].find((c) => c.startsWith("react-flow__node-")).slice(17),
        title: element.querySelector("[data-node-title]")?.textContent ?? "",
        x, y,
        left: r.left, top: r.top,
        selected: element.classList.contains("selected"),
      }];
    });`);
}

function shownEdges(driver) {
  return driver.executeScript(`
    return [...document.querySelectorAll("path.react-flow__edge-path[id]")]
      .map((path) => ({ id: path.id, stroke: getComputedStyle(path).stroke }));`);
}

function shownViewport(driver) {
  return driver.executeScript(`
    const match = /translate\\(([-\\d.]+)px(?:, ([-\\d.]+)px)?\\) scale\\(([\\d.]+)\\)/
      .exec(document.querySelector(".react-flow__viewport").style.transform);
    return { x: Number(match[1]), y: Number(match[2] ?? 0), zoom: Number(match[3]) };`);
}

async function waitForNodes(driver, count) {
  await driver.wait(
    async () => (await shownNodes(driver)).length === count,
    10000,
    `expected ${count} nodes on the canvas`,
  );
  await waitUntilSettled(driver);
  return shownNodes(driver);
}

async function waitForEdges(driver, count) {
  let edges;
  await driver.wait(
    async () => (edges = await shownEdges(driver)).length === count,
    10000,
    `expected ${count} edges on the canvas`,
  );
  return edges;
}

// New nodes are measured (and drawn) a frame after they appear: wait until
// every node is drawn and nothing on the canvas has moved for a few frames.
function waitUntilSettled(driver) {
  return driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    let last = null;
    let still = 0;
    const look = () => {
      const nodes = [...document.querySelectorAll(".react-flow__node")];
      const drawn = nodes.every((node) => node.style.visibility !== "hidden");
      const now = document.querySelector(".react-flow__viewport").style.transform +
        nodes.map((node) => node.style.transform).join();
      if (drawn && now === last) {
        if (++still === 3) return done();
      } else {
        still = 0;
        last = now;
      }
      requestAnimationFrame(look);
    };
    look();`);
}

// Where a node's handles and port labels are, in rem from the node's top left
// (the canvas's zoom and the interface scale taken out), to 1/100 rem.
async function portGeometry(driver, id) {
  const { zoom } = await shownViewport(driver);
  return driver.executeScript(
    `const [id, zoom] = arguments;
     const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) * zoom;
     const node = document.querySelector(\`.react-flow__node[data-id="\${id}"]\`);
     const frame = node.getBoundingClientRect();
     const box = (element) => {
       const r = element.getBoundingClientRect();
       return [r.left - frame.left, r.top - frame.top, r.right - frame.left, r.bottom - frame.top]
         .map((v) => Math.round((v / rem) * 100) / 100);
     };
     return {
       size: [frame.width, frame.height].map((v) => Math.round((v / rem) * 100) / 100),
       inputs: [...node.querySelectorAll(".react-flow__handle.target")].map(box),
       output: box(node.querySelector(".react-flow__handle.source")),
       labels: [...node.querySelectorAll("[data-port-label]")].map((label) => {
         const [, top, right] = box(label);
         return [label.textContent, top, right];
       }),
     };`,
    id,
    zoom,
  );
}

// Input handles 24 px square, 36 px apart from 40 px down, 26 px out of the
// left edge; labels ending 34 px left of the node, 6 px above their handle;
// the output 24 px square, centred on the right edge's height, 26 px out.
function assertPortGeometry(geometry, labels, scale) {
  const near = (actual, expected, what) =>
    assert.ok(Math.abs(actual - expected) <= 0.07, `${scale}: ${what} at ${actual} rem, not ${expected}`);
  const [width, height] = geometry.size;
  assert.equal(geometry.inputs.length, labels.length, scale);
  geometry.inputs.forEach(([left, top, right, bottom], index) => {
    near(left, -26 / 16, `input ${index}'s left`);
    near(top, (40 + 36 * index) / 16, `input ${index}'s top`);
    near(right - left, 1.5, `input ${index}'s width`);
    near(bottom - top, 1.5, `input ${index}'s height`);
  });
  assert.deepEqual(geometry.labels.map(([text]) => text), labels, scale);
  geometry.labels.forEach(([text, top, right], index) => {
    near(top, geometry.inputs[index][1] - 6 / 16, `label ${text}'s top`);
    near(right, -34 / 16, `label ${text}'s right end`);
  });
  const [left, top, right, bottom] = geometry.output;
  near(right, width + 26 / 16, "the output's right");
  near(right - left, 1.5, "the output's width");
  near((top + bottom) / 2, height / 2, "the output's middle");
}

async function press(driver, key, ...modifiers) {
  let actions = driver.actions();
  for (const modifier of modifiers) actions = actions.keyDown(modifier);
  actions = actions.sendKeys(key);
  for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(modifier);
  await actions.perform();
}

// Adds a node by its single-key shortcut and hands back the new one.
const nodeElement = (driver, id) =>
  driver.findElement(By.css(`.react-flow__node[data-id="${id}"]`));

// Puts the pointer on a node, which adds its header (title and model) then.
async function hoverNode(driver, id) {
  // In from outside: a node drawn under a pointer at rest gets no enter.
  await driver.actions().move({ x: 2, y: 2 }).move({ origin: await nodeElement(driver, id) }).perform();
  await driver.wait(
    async () => (await driver.findElements(By.css(`.react-flow__node[data-id="${id}"] [data-node-title]`))).length > 0,
    5000,
    "the node shows no header under the pointer",
  );
}

// Adds a node with its key; gives it as drawn, with its title under the pointer.
async function addByKey(driver, key) {
  const before = await shownNodes(driver);
  await press(driver, key);
  const nodes = await waitForNodes(driver, before.length + 1);
  const { id } = nodes.find((node) => !before.some((old) => old.id === node.id));
  await hoverNode(driver, id);
  return (await shownNodes(driver)).find((node) => node.id === id);
}

async function dragNodeBy(driver, id, dx, dy) {
  const from = await centreOf(driver, await nodeElement(driver, id));
  await dragBetween(driver, from, { x: from.x + dx, y: from.y + dy });
  await waitUntilSettled(driver);
}

// Drags from a node's output handle onto an input handle of another node.
async function connect(driver, sourceId, targetId, port) {
  const output = await driver.findElement(
    By.css(`.react-flow__node[data-id="${sourceId}"] .react-flow__handle.source`),
  );
  const input = await driver.findElement(
    By.css(`.react-flow__node[data-id="${targetId}"] [data-handleid="port:${port}"]`),
  );
  await dragBetween(driver, await centreOf(driver, output), await centreOf(driver, input));
}

// Starts recording the texts the save badge shows. The badge must read
// "Saved" first, so that the "Unsaved" seen next is the coming edit's.
async function watchSaveBadge(driver) {
  await driver.wait(
    async () => (await badgeText(driver)) === "Saved",
    10000,
    "the badge is not at Saved",
  );
  await driver.executeScript(`
    window.__badgeTexts = [];
    const badge = () => document.querySelector("[data-status]")?.textContent ?? null;
    let last = badge();
    window.__badgeObserver?.disconnect();
    window.__badgeObserver = new MutationObserver(() => {
      const now = badge();
      if (now !== last) window.__badgeTexts.push((last = now));
    });
    window.__badgeObserver.observe(document.body, { subtree: true, childList: true, characterData: true });`);
}

// Waits until the badge has gone to "Unsaved" and back to "Saved" since watchSaveBadge.
async function waitForSaveCycle(driver) {
  await driver.wait(
    async () => {
      const texts = await driver.executeScript("return window.__badgeTexts");
      return texts.includes("Unsaved") && texts.at(-1) === "Saved";
    },
    10000,
    "the save badge did not go to Unsaved and back to Saved",
  );
}

const badgeText = (driver) => driver.findElement(By.css("[data-status]")).getText();

async function storedRecord(driver, name) {
  const stored = await readStoredProjects(driver);
  return stored.projects.find((project) => project.name === name);
}

const positions = (nodes) => nodes.map(({ id, x, y }) => ({ id, x, y }));

test("a workflow made on the home page is edited on the canvas and is there after a restart", async () => {
  const { home, driver } = await start();
  await createWorkflow(driver, "Storyboard");
  assert.match(await driver.getCurrentUrl(), /\/canvas$/);
  assert.equal(await badgeText(driver), "Saved");
  await watchSaveBadge(driver);

  const image = await addByKey(driver, "i");
  assert.equal(image.kind, "ImageNode");
  assert.equal(image.title, "Image");
  // Adding the first node to an empty workflow leaves the view as it was.
  assert.deepEqual(await shownViewport(driver), { x: 0, y: 0, zoom: 1 });
  await waitForSaveCycle(driver);

  // The node follows the pointer, pixel for pixel at zoom 1.
  await watchSaveBadge(driver);
  await dragNodeBy(driver, image.id, -320, -80);
  const [moved] = await shownNodes(driver);
  assert.deepEqual(
    [moved.x - image.x, moved.y - image.y, moved.left - image.left, moved.top - image.top],
    [-320, -80, -320, -80],
  );
  await waitForSaveCycle(driver);

  const text = await addByKey(driver, "t");
  await watchSaveBadge(driver);
  await connect(driver, image.id, text.id, "prompt");
  const [edge] = await waitForEdges(driver, 1);
  assert.match(edge.id, new RegExp(`^e-${image.id}-${text.id}-\\d+$`));
  assert.equal(edge.stroke, "rgb(59, 130, 246)", "a prompt input is a text port");
  await waitForSaveCycle(driver);

  const before = await shownNodes(driver);
  const record = await storedRecord(driver, "Storyboard");
  assert.deepEqual(
    record.nodes.map(({ id, type, position }) => ({ id, type, ...position })),
    [
      { id: image.id, type: "ImageNode", x: before[0].x, y: before[0].y },
      { id: text.id, type: "TextNode", x: before[1].x, y: before[1].y },
    ],
  );
  assert.deepEqual(
    record.edges.map(({ id, source, target, targetHandle, type }) => ({
      id,
      source,
      target,
      targetHandle,
      type,
    })),
    [
      {
        id: edge.id,
        source: image.id,
        target: text.id,
        targetHandle: "port:prompt",
        type: "output",
      },
    ],
  );
  await app.quit();

  const { driver: again } = await start(home);
  const card = await waitForText(again, "Storyboard");
  await waitForText(again, "2 nodes");
  await card.click();
  const reopened = await waitForNodes(again, 2);
  assert.deepEqual(positions(reopened), positions(before));
  assert.deepEqual(await waitForEdges(again, 1), [edge]);
  const reread = await storedRecord(again, "Storyboard");
  assert.deepEqual(reread.nodes, record.nodes);
  assert.deepEqual(reread.edges, record.edges);
});

test("each single-key shortcut adds its kind of node, and undo and redo step through them", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "Shortcuts");
  const kinds = [
    ["i", "ImageNode", "Image"],
    ["v", "VideoNode", "Video"],
    ["t", "TextNode", "Text"],
    ["a", "AudioNode", "Audio"],
    ["u", "MediaUploadNode", "Media Upload"],
  ];
  for (const [key, kind, title] of kinds) {
    const node = await addByKey(driver, key);
    assert.deepEqual([node.kind, node.title], [kind, title], `key ${key}`);
  }
  const shownKinds = async (count) => (await waitForNodes(driver, count)).map((node) => node.kind);
  const allKinds = kinds.map(([, kind]) => kind);

  await press(driver, "z", Key.CONTROL);
  await press(driver, "z", Key.CONTROL);
  assert.deepEqual(await shownKinds(3), allKinds.slice(0, 3));
  await press(driver, "z", Key.CONTROL, Key.SHIFT);
  assert.deepEqual(await shownKinds(4), allKinds.slice(0, 4));
  await press(driver, "y", Key.CONTROL);
  assert.deepEqual(await shownKinds(5), allKinds);
  // Nothing left to redo.
  await press(driver, "y", Key.CONTROL);
  await waitUntilSettled(driver);
  assert.deepEqual(await shownKinds(5), allKinds);

  await watchSaveBadge(driver);
  await press(driver, "z", Key.CONTROL);
  assert.deepEqual(await shownKinds(4), allKinds.slice(0, 4));
  await waitForSaveCycle(driver);
  const record = await storedRecord(driver, "Shortcuts");
  assert.deepEqual(
    record.nodes.map((node) => node.type),
    allKinds.slice(0, 4),
  );
});

test("duplicate, delete, and undo that brings a deleted node back before its edges", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "Edits");
  const image = await addByKey(driver, "i");
  await dragNodeBy(driver, image.id, -320, 0);
  const text = await addByKey(driver, "t");
  await connect(driver, image.id, text.id, "prompt");
  const [edge] = await waitForEdges(driver, 1);

  await (await nodeElement(driver, text.id)).click();
  await press(driver, "d", Key.CONTROL);
  const afterCopy = await waitForNodes(driver, 3);
  const copy = afterCopy.find((node) => node.id !== image.id && node.id !== text.id);
  const original = afterCopy.find((node) => node.id === text.id);
  assert.match(copy.id, /^TextNode-\d+-[0-9a-z]{4}$/);
  assert.deepEqual([copy.x - original.x, copy.y - original.y], [40, 40]);
  assert.deepEqual([copy.selected, original.selected], [true, false]);
  assert.equal((await shownEdges(driver)).length, 1, "an edge to an unselected node is not copied");

  await press(driver, Key.DELETE);
  assert.deepEqual(
    (await waitForNodes(driver, 2)).map((node) => node.id),
    [image.id, text.id],
  );

  // The image node goes with its edge; undo brings the node back first.
  await (await nodeElement(driver, image.id)).click();
  await press(driver, Key.BACK_SPACE);
  assert.deepEqual(
    (await waitForNodes(driver, 1)).map((node) => node.id),
    [text.id],
  );
  await waitForEdges(driver, 0);
  await press(driver, "z", Key.CONTROL);
  await waitForNodes(driver, 2);
  assert.deepEqual(await shownEdges(driver), []);
  await press(driver, "z", Key.CONTROL);
  assert.deepEqual(await waitForEdges(driver, 1), [edge]);
  await press(driver, "z", Key.CONTROL, Key.SHIFT);
  await waitForEdges(driver, 0);
  await press(driver, "y", Key.CONTROL);
  await waitForNodes(driver, 1);
});

test("the add-node panel and the quick-add menu close on a press on a node, in pan mode too", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "Presses");
  const image = await addByKey(driver, "i");
  await dragNodeBy(driver, image.id, -300, 0);

  const shown = async (css) => (await driver.findElements(By.css(css))).length === 1;
  const panel = "#add-node-panel";
  const menu = "[role='menu'][aria-label='Add Node']";
  const waitUntil = (what, css, wanted) =>
    driver.wait(async () => (await shown(css)) === wanted, 5000, what);
  const pressAt = (point) =>
    driver
      .actions()
      .move({ x: Math.round(point.x), y: Math.round(point.y), origin: "viewport" })
      .press()
      .release()
      .perform();
  const addNodeButton = () => driver.findElement(By.css("button[title='Add Node']"));
  const onNode = async () => centreOf(driver, await nodeElement(driver, image.id));
  const output = await centreOf(
    driver,
    await driver.findElement(
      By.css(`.react-flow__node[data-id="${image.id}"] .react-flow__handle.source`),
    ),
  );
  const empty = { x: output.x + 250, y: output.y + 150 };

  await (await addNodeButton()).click();
  await waitUntil("the panel did not open", panel, true);
  await pressAt(await onNode());
  await waitUntil("a press on a node left the panel open", panel, false);

  await (await driver.findElement(By.css("button[title='Pan (Hold Space)']"))).click();
  for (const [where, point] of [
    ["the background", empty],
    ["a node", await onNode()],
  ]) {
    await (await addNodeButton()).click();
    await waitUntil("the panel did not open", panel, true);
    await pressAt(point);
    await waitUntil(`a press on ${where} in pan mode left the panel open`, panel, false);
  }
  await (await driver.findElement(By.css("button[title='Select']"))).click();

  // A connection from the output dropped on empty canvas opens the menu there.
  const openMenu = async () => {
    await dragBetween(driver, output, empty);
    await waitUntil("the quick-add menu did not open", menu, true);
  };
  await openMenu();
  await pressAt(await onNode());
  await waitUntil("a press on a node left the quick-add menu open", menu, false);
  await openMenu();
  await (await addNodeButton()).click();
  await waitUntil("Add Node left the quick-add menu open", menu, false);
  await waitUntil("Add Node did not open the panel", panel, true);
  assert.equal((await shownNodes(driver)).length, 1);
});

test("the project is renamed from the header, and projects are switched from its menu", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "First");
  const image = await addByKey(driver, "i");

  await (await driver.findElement(By.css("button[title='Click to rename']"))).click();
  const field = await driver.findElement(By.css("input[aria-label='Project name']"));
  await driver.wait(
    async () =>
      (await driver.executeScript(
        "const f = document.activeElement; return f === arguments[0] && f.selectionEnd - f.selectionStart === 5",
        field,
      )) === true,
    5000,
    "the name field did not take the focus with its text selected",
  );
  await field.sendKeys("  Renamed first ", Key.ENTER);
  await waitForText(driver, "Renamed first", { tag: "button" });
  await driver.wait(async () => (await storedRecord(driver, "Renamed first")) !== undefined, 5000);

  // A later save keeps the new name.
  await watchSaveBadge(driver);
  await dragNodeBy(driver, image.id, 100, 50);
  await waitForSaveCycle(driver);
  const renamed = await storedRecord(driver, "Renamed first");
  assert.deepEqual(
    renamed.nodes.map((node) => node.id),
    [image.id],
  );
  assert.equal(await storedRecord(driver, "First"), undefined);

  const openMenu = async () => {
    await (await driver.findElement(By.css("button[aria-label='Project menu']"))).click();
    await waitForText(driver, "Switch Project");
    return driver.executeScript(`
      return [...document.querySelectorAll("[role='menuitemradio']")]
        .map((item) => [item.textContent, item.getAttribute("aria-checked")]);`);
  };
  assert.deepEqual(await openMenu(), [["Renamed first", "true"]]);
  await clickText(driver, "New project");
  await waitForText(driver, "Untitled Workflow", { tag: "button" });
  await waitForNodes(driver, 0);

  assert.deepEqual(await openMenu(), [
    ["Untitled Workflow", "true"],
    ["Renamed first", "false"],
  ]);
  await clickText(driver, "Renamed first", { tag: "div" });
  await waitForText(driver, "Renamed first", { tag: "button" });
  const back = await waitForNodes(driver, 1);
  assert.equal(back[0].id, image.id);
  const stored = await readStoredProjects(driver);
  assert.deepEqual(stored.projects.map((project) => project.name).sort(), [
    "Renamed first",
    "Untitled Workflow",
  ]);
  assert.equal(stored.activeProjectId, renamed.id);
});

test("at an interface scale of 150 % the page fills the window, nodes follow the pointer and the quick-add menu stays inside it", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "Scaled");
  const image = await addByKey(driver, "i");
  // Far enough apart that the wider nodes of the larger scale do not overlap.
  await dragNodeBy(driver, image.id, -400, 0);
  await watchSaveBadge(driver);
  const text = await addByKey(driver, "t");
  await waitForSaveCycle(driver);
  const textPorts = ["Prompt", "System Prompt", "Image", "Video", "Audio"];
  // The text node is under the pointer, so its labels show.
  assertPortGeometry(await portGeometry(driver, text.id), textPorts, "100 %");

  const canvasUrl = await driver.getCurrentUrl();
  await runInQuietPage(
    driver,
    `const stored = JSON.parse(localStorage.getItem("vellarion-settings"));
     stored.state.uiScale = 1.5;
     localStorage.setItem("vellarion-settings", JSON.stringify(stored));`,
  );
  const settingsBefore = await readStoredJson(driver, "vellarion-settings");
  await driver.get(canvasUrl);
  await driver.wait(
    async () =>
      (await driver.findElements(By.css('[data-testid="app-ready"] .react-flow__pane'))).length ===
      1,
    10000,
  );
  const [scaled] = await waitForNodes(driver, 2);
  assert.equal(scaled.id, image.id);
  assert.deepEqual(await readStoredJson(driver, "vellarion-settings"), settingsBefore);

  const layout = await driver.executeScript(`
    const page = document.querySelector('[data-testid="app-ready"]').firstElementChild.getBoundingClientRect();
    const scroller = document.scrollingElement;
    return {
      rootFont: getComputedStyle(document.documentElement).fontSize,
      page: [page.left, page.top, page.width, page.height],
      window: [0, 0, innerWidth, innerHeight],
      scroll: [scroller.scrollWidth, scroller.scrollHeight],
    };`);
  assert.equal(layout.rootFont, "24px");
  assert.deepEqual(layout.page, layout.window);
  assert.deepEqual(layout.scroll, layout.window.slice(2));
  await hoverNode(driver, text.id);
  assertPortGeometry(await portGeometry(driver, text.id), textPorts, "150 %");

  await dragNodeBy(driver, image.id, -60, 120);
  const [moved] = await shownNodes(driver);
  const { zoom } = await shownViewport(driver);
  // Within a pixel: the fitted view's zoom is not a round number.
  for (const [actual, expected] of [
    [moved.left - scaled.left, -60],
    [moved.top - scaled.top, 120],
    [(moved.x - scaled.x) * zoom, -60],
    [(moved.y - scaled.y) * zoom, 120],
  ]) {
    assert.ok(Math.abs(actual - expected) <= 1, `moved ${actual} instead of ${expected}`);
  }

  // Wiring works at this scale too.
  await connect(driver, image.id, text.id, "prompt");
  const [edge] = await waitForEdges(driver, 1);
  assert.match(edge.id, new RegExp(`^e-${image.id}-${text.id}-\\d+$`));

  // The quick-add menu opens with its corner where the connection was dropped.
  const output = await centreOf(
    driver,
    await driver.findElement(
      By.css(`.react-flow__node[data-id="${image.id}"] .react-flow__handle.source`),
    ),
  );
  // A point of empty canvas with room for the menu below and right of it.
  const drop = await driver.executeScript(`
    for (let y = 100; y < innerHeight - 400; y += 20) {
      for (let x = 100; x < innerWidth - 320; x += 20) {
        if (document.elementFromPoint(x, y)?.classList.contains("react-flow__pane")) return { x, y };
      }
    }
    return null;`);
  assert.ok(drop, "no empty canvas to drop on");
  await dragBetween(driver, output, drop);
  const menu = await driver.wait(
    until.elementLocated(By.css("[role='menu'][aria-label='Add Node']")),
    5000,
  );
  const opened = await driver.executeScript(
    "const r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.width, r.height];",
    menu,
  );
  assert.deepEqual(opened.slice(0, 2), [drop.x, drop.y]);

  // Dropped by the window's bottom right corner, where it would run out of
  // the window on both sides, it is moved up and left just by what it would
  // overflow.
  const [width, height] = opened.slice(2);
  await press(driver, Key.ESCAPE);
  await waitUntilGone(driver, By.css("[role='menu'][aria-label='Add Node']"));
  // Fitted, the nodes leave the window's corners free; the text node's
  // output, on the right, lies under no other node.
  await (await driver.findElement(By.css("button[title='Fit View']"))).click();
  await waitUntilSettled(driver);
  const textOutput = await centreOf(
    driver,
    await driver.findElement(
      By.css(`.react-flow__node[data-id="${text.id}"] .react-flow__handle.source`),
    ),
  );
  const nearCorner = await driver.executeScript(
    `const [width, height] = arguments;
     for (let y = innerHeight - 4; y > innerHeight - height + 10; y -= 4) {
       for (let x = innerWidth - 4; x > innerWidth - width + 10; x -= 4) {
         if (document.elementFromPoint(x, y)?.classList.contains("react-flow__pane")) return { x, y };
       }
     }
     return null;`,
    width,
    height,
  );
  assert.ok(nearCorner, "no empty canvas by the bottom right corner");
  await dragBetween(driver, textOutput, nearCorner);
  const cornerMenu = await driver.wait(
    until.elementLocated(By.css("[role='menu'][aria-label='Add Node']")),
    5000,
  );
  const { shown, window } = await driver.executeScript(
    `const r = arguments[0].getBoundingClientRect();
     return { shown: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
              window: { width: innerWidth, height: innerHeight } };`,
    cornerMenu,
  );
  const where = `menu ${JSON.stringify(shown)} in ${JSON.stringify(window)}`;
  assert.ok(shown.left >= 0 && shown.top >= 0, where);
  for (const [edge, windowEdge] of [
    [shown.right, window.width],
    [shown.bottom, window.height],
  ]) {
    assert.ok(edge <= windowEdge && edge > windowEdge - 1, where);
  }
});

// The computed look of each drawn edge, [stroke, stroke-width] of its main
// path and of the halo below it while selected: the graph library's
// stylesheet sets a stroke of its own on the edge paths. (A run's glow, of
// 900 ms, is drawn as the halo is.)
function edgeLooks(driver) {
  return driver.executeScript(`
    const look = (path) => path ? [getComputedStyle(path).stroke, getComputedStyle(path).strokeWidth] : null;
    return Object.fromEntries([...document.querySelectorAll("path.react-flow__edge-path[id]")].map((main) => {
      const below = [...main.parentElement.querySelectorAll("path")].filter(
        (path) => path.compareDocumentPosition(main) & Node.DOCUMENT_POSITION_FOLLOWING);
      const halo = below.find((path) => path.getAttribute("stroke-opacity") === "0.15");
      return [main.id, { main: look(main), halo: look(halo) }];
    }));`);
}

// What floats over the canvas, each found by what it shows: the project
// header, the toolbar, the side toolbar, the save badge's cluster, the
// minimap and, while it shows, the parameters panel. Each is marked as such
// for the canvas's fit.
const floatingControlsScript = `
  const found = [
    document.querySelector("a[title='Home']"),
    document.querySelector("button[title='Fit View']"),
    document.querySelector("button[title='Add Node']"),
    document.querySelector("[data-status]"),
    document.querySelector(".react-flow__minimap canvas"),
    document.querySelector("[role='region'][aria-label='Parameters']"),
  ].filter(Boolean).map((part) => part.closest("[data-canvas-chrome]"));
  if (found.length < 5 || found.includes(null)) throw new Error("a floating control is not marked");
  const rectOf = (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const controls = found.map(rectOf);`;

// Where a node's face draws: the rectangle in the window of each part that
// shows (its box, header, controls panel, port labels, run button, handles).
const facePartsScript = `
  const shownParts = (node) =>
    [
      ["box", node],
      ...["[data-node-header]", "[data-node-controls]", "[data-port-labels]", "button[title='Run']"]
        .map((css) => [css, node.querySelector(css)]),
      ...[...node.querySelectorAll(".react-flow__handle")].map((handle) => ["handle", handle]),
    ]
      .filter(([, part]) => part && part.getBoundingClientRect().width > 0)
      .map(([name, part]) => [name, rectOf(part)]);`;

// After a fit to the nodes: everything they draw lies inside the window,
// clear of the floating controls, with a tenth of its extent free on each
// side, up to the window's edge or the nearest control there (the fit keeps
// a fifth of the extent more in the area the controls leave free), and is
// no smaller than the view allows: it fills three fifths of the window on
// one axis, unless the zoom is at its limit of 200 %.
async function assertFitted(driver, what) {
  await waitUntilSettled(driver);
  const { drawn, controls, view } = await driver.executeScript(`
    ${floatingControlsScript}
    ${facePartsScript}
    const rects = [...document.querySelectorAll(".react-flow__node")]
      .flatMap((node) => shownParts(node).map(([, r]) => r));
    const drawn = {
      left: Math.min(...rects.map((r) => r.left)), top: Math.min(...rects.map((r) => r.top)),
      right: Math.max(...rects.map((r) => r.right)), bottom: Math.max(...rects.map((r) => r.bottom)),
    };
    return { drawn, controls, view: rectOf(document.querySelector(".react-flow")) };`);
  const { zoom } = await shownViewport(driver);
  const width = drawn.right - drawn.left;
  const height = drawn.bottom - drawn.top;
  const across = (a, b, from, to) => a[from] < b[to] && b[from] < a[to];
  for (const control of controls) {
    const under = across(drawn, control, "left", "right") && across(drawn, control, "top", "bottom");
    assert.ok(!under, `${what}: the nodes ${JSON.stringify(drawn)} lie under ${JSON.stringify(control)}`);
  }
  // The free space beside a side: to the window's edge, or to the nearest control there.
  const free = (side) => {
    const sideways = side === "left" || side === "right";
    const facing = controls.filter((c) =>
      sideways ? across(drawn, c, "top", "bottom") : across(drawn, c, "left", "right"),
    );
    const gaps = {
      left: [view.left, ...facing.filter((c) => c.right <= drawn.left).map((c) => c.right)].map(
        (edge) => drawn.left - edge,
      ),
      right: [view.right, ...facing.filter((c) => c.left >= drawn.right).map((c) => c.left)].map(
        (edge) => edge - drawn.right,
      ),
      top: [view.top, ...facing.filter((c) => c.bottom <= drawn.top).map((c) => c.bottom)].map(
        (edge) => drawn.top - edge,
      ),
      bottom: [view.bottom, ...facing.filter((c) => c.top >= drawn.bottom).map((c) => c.top)].map(
        (edge) => edge - drawn.bottom,
      ),
    };
    return Math.min(...gaps[side]);
  };
  for (const [side, extent] of [
    ["left", width],
    ["top", height],
    ["right", width],
    ["bottom", height],
  ]) {
    const gap = free(side);
    assert.ok(
      gap >= extent * 0.1 - 1,
      `${what}: ${gap} px free ${side} of ${JSON.stringify(drawn)}, under a tenth of ${extent}`,
    );
  }
  const filled = Math.max(width / (view.right - view.left), height / (view.bottom - view.top));
  assert.ok(zoom === 2 || filled >= 0.6, `${what}: the nodes fill ${filled} of the window at zoom ${zoom}`);
}

// What keeps a node's face from being used where it is drawn: each shown
// part out of the window or under a floating control, and a run button
// that a press at its centre would not reach.
function faceProblems(driver, id) {
  return driver.executeScript(
    `${floatingControlsScript}
     ${facePartsScript}
     const node = document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"]');
     const view = rectOf(document.querySelector(".react-flow"));
     const parts = shownParts(node);
     const problems = [];
     for (const [name, r] of parts) {
       if (r.left < view.left || r.top < view.top || r.right > view.right || r.bottom > view.bottom) {
         problems.push(name + " out of the window: " + JSON.stringify(r));
       }
       for (const c of controls) {
         if (r.left < c.right && c.left < r.right && r.top < c.bottom && c.top < r.bottom) {
           problems.push(name + " under a control: " + JSON.stringify(r) + " " + JSON.stringify(c));
         }
       }
     }
     // A press at the run button's centre reaches the node (the button
     // itself when it is enabled: without a Fal key it lets presses through).
     const run = node.querySelector("button[title='Run']");
     if (run) {
       const r = run.getBoundingClientRect();
       const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
       if (!node.contains(hit)) problems.push("a press on Run lands on " + (hit?.outerHTML.slice(0, 100) ?? "nothing"));
     }
     return { parts: parts.map(([name]) => name), problems };`,
    id,
  );
}

// Puts the pointer on a node until its header and controls have faded in,
// and gives what keeps its face from being used.
async function faceProblemsUnderPointer(driver, id) {
  await driver.actions().move({ x: 2, y: 2 }).move({ origin: await nodeElement(driver, id) }).perform();
  await driver.wait(
    () =>
      driver.executeScript(
        `const node = document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"]');
         const header = node.querySelector("[data-node-header]");
         return header !== null && getComputedStyle(header).opacity === "1" &&
           [...node.querySelectorAll("[data-node-controls]")].every((c) => getComputedStyle(c).opacity === "1");`,
        id,
      ),
    5000,
    "the node's header does not show under the pointer",
  );
  return faceProblems(driver, id);
}

// How far each selected node's header reaches above it and its controls
// panel below it, by kind, in px at 100 % (to half a pixel).
async function faceReaches(driver) {
  // Once the parts have faded in (they come in from a shifted look).
  await driver.wait(
    () =>
      driver.executeScript(`
        return [...document.querySelectorAll(".react-flow__node.selected")].every((node) =>
          [...node.querySelectorAll("[data-node-header], [data-node-controls]")].every(
            (part) => getComputedStyle(part).opacity === "1" && getComputedStyle(part).translate === "0px"));`),
    5000,
    "the selected nodes' parts did not come in",
  );
  return driver.executeScript(`
    const zoom = Number(/scale\\(([\\d.]+)\\)/.exec(document.querySelector(".react-flow__viewport").style.transform)[1]);
    const px = zoom * parseFloat(getComputedStyle(document.documentElement).fontSize) / 16;
    const round = (v) => Math.round((v / px) * 2) / 2;
    const reaches = {};
    for (const node of document.querySelectorAll(".react-flow__node.selected")) {
      const kind = [...node.classList].find((c) => c.startsWith("react-flow__node-")).slice(17);
      const frame = node.getBoundingClientRect();
      const header = node.querySelector("[data-node-header]").getBoundingClientRect();
      const controls = node.querySelector("[data-node-controls]")?.getBoundingClientRect();
      reaches[kind] = { header: round(frame.top - header.top), controls: controls ? round(controls.bottom - frame.bottom) : null };
    }
    return reaches;`);
}

// The header: 8 px above the node, 30 px high (the text node's 38, for its
// mode switch); the controls panel 8 px below it, with its border and
// padding, a one-line prompt box, and the model menu and run button.
const expectedReaches = {
  TextNode: { header: 46, controls: 92 },
  ImageNode: { header: 38, controls: 92 },
  VideoNode: { header: 38, controls: 92 },
  AudioNode: { header: 38, controls: 92 },
  MediaUploadNode: { header: 38, controls: null },
};

// Edges of every port type, from five nodes into a text node
// (whose model takes text, image, video and audio), stored as a project.
async function storeEdgesOfEveryType(home, driver, name) {
  for (const [count, key] of ["t", "i", "u", "v", "a", "t"].entries()) {
    await press(driver, key);
    await waitForNodes(driver, count + 1);
  }
  let record;
  await driver.wait(async () => (record = await storedRecord(driver, name))?.nodes.length === 6, 10000);
  const sources = record.nodes.slice(0, 5);
  const target = record.nodes[5];
  const ports = [
    ["prompt", "text"],
    ["image_url", "image"],
    ["image_url", "images"],
    ["video_url", "video"],
    ["audio_url", "audio"],
  ];
  // Selected from the start: every node drawn whole shows its header and controls.
  record.nodes = record.nodes.map((node, i) => ({
    ...node,
    selected: true,
    position: i < 5 ? { x: 0, y: i * 420 } : { x: 1000, y: 840 },
  }));
  record.edges = sources.map((source, i) => ({
    id: `e-${source.id}-${target.id}-${ports[i][1]}`,
    source: source.id,
    target: target.id,
    sourceHandle: null,
    targetHandle: `port:${ports[i][0]}`,
    type: "output",
    data: { portType: ports[i][1] },
  }));
  // Planted while no page of the app runs, which could write its own copy over it.
  await runInQuietPage(driver, "return true");
  plantProjects(home, [record]);
  return record.edges.map((edge) => [edge.id, edge.data.portType]);
}

test("edges take their port type's colour, wider when selected; every fit leaves its margin; the canvas lies on the app's background", async () => {
  const { home, driver } = await start();
  await createWorkflow(driver, "Colours");
  const edges = await storeEdgesOfEveryType(home, driver, "Colours");
  await driver.get("vellarion://localhost/");
  await (await waitForText(driver, "Colours")).click();
  await waitForNodes(driver, 6);
  await waitForEdges(driver, 5);
  await assertFitted(driver, "the first view");

  const colours = {
    text: "rgb(59, 130, 246)",
    image: "rgb(139, 92, 246)",
    images: "rgb(139, 92, 246)",
    video: "rgb(16, 185, 129)",
    audio: "rgb(249, 115, 22)",
  };
  const looks = (selected) =>
    Object.fromEntries(
      edges.map(([id, type]) => [
        id,
        {
          main: [colours[type], selected ? "4px" : "2.5px"],
          halo: selected ? [colours[type], "10px"] : null,
        },
      ]),
    );
  assert.deepEqual(await edgeLooks(driver), looks(false));

  // Each edge runs from its source's output handle to its target's input
  // handle as the faces draw them: the canvas places edges by the handles
  // the nodes carry, which stand for those of a node not drawn yet.
  const stored = await storedRecord(driver, "Colours");
  const misplaced = await driver.executeScript(
    `const [edges, view] = arguments;
     const pane = document.querySelector(".react-flow").getBoundingClientRect();
     const onScreen = (p) => ({ x: pane.left + view.x + p.x * view.zoom, y: pane.top + view.y + p.y * view.zoom });
     const handle = (node, css, side) => {
       const r = document.querySelector('.react-flow__node[data-id="' + node + '"] ' + css).getBoundingClientRect();
       return { x: side === "right" ? r.right : r.left, y: r.top + r.height / 2 };
     };
     const apart = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
     return edges.flatMap((edge) => {
       const path = document.getElementById(edge.id);
       const start = onScreen(path.getPointAtLength(0));
       const end = onScreen(path.getPointAtLength(path.getTotalLength()));
       const from = handle(edge.source, ".react-flow__handle.source", "right");
       const to = handle(edge.target, '.react-flow__handle[data-handleid="' + edge.targetHandle + '"]', "left");
       return apart(start, from) > 1.5 || apart(end, to) > 1.5 ? [{ id: edge.id, start, from, end, to }] : [];
     });`,
    stored.edges,
    await shownViewport(driver),
  );
  assert.deepEqual(misplaced, []);

  // The page, the graph canvas and its minimap on the app's background; the
  // dots and the minimap's mask as they were.
  assert.deepEqual(
    await driver.executeScript(`
      const colour = (css, property) => getComputedStyle(document.querySelector(css))[property];
      return [colour("[data-testid='app-ready'] > *", "backgroundColor"), colour(".react-flow", "backgroundColor"),
              colour(".react-flow__background", "backgroundColor"), colour(".react-flow__minimap", "backgroundColor"),
              colour(".react-flow__background-pattern", "fill"), colour(".react-flow__minimap-mask", "fill")];`),
    ["rgb(9, 9, 11)", "rgb(9, 9, 11)", "rgb(9, 9, 11)", "rgb(9, 9, 11)", "rgb(63, 63, 70)", "rgba(0, 0, 0, 0.3)"],
  );

  // A zoom typed into the toolbar's field keeps the view's offsets; F and
  // the toolbar's Fit View fit the view again.
  const field = await driver.findElement(By.css("input[aria-label='Zoom']"));
  const typeZoom = async (percent) => {
    const { x, y } = await shownViewport(driver);
    await field.click();
    await press(driver, "a", Key.CONTROL);
    await driver.actions().sendKeys(percent, Key.ENTER).perform();
    await waitUntilSettled(driver);
    assert.deepEqual(await shownViewport(driver), { x, y, zoom: Number(percent) / 100 });
    assert.equal(await field.getAttribute("value"), percent);
    await driver.executeScript("document.activeElement.blur()");
  };
  await typeZoom("50");
  // Every face draws its parts at the sizes the canvas's fit counts on (at
  // 50 %, where the faces are drawn whole: the first view of these nodes
  // draws them from afar, with no header or controls).
  const reaches = await faceReaches(driver);
  assert.deepEqual(Object.keys(reaches).sort(), Object.keys(expectedReaches).sort());
  for (const [kind, reach] of Object.entries(reaches)) {
    assert.deepEqual(reach, expectedReaches[kind], kind);
  }
  await press(driver, "f");
  await assertFitted(driver, "the F key");
  await typeZoom("150");
  await (await driver.findElement(By.css("button[title='Fit View']"))).click();
  await assertFitted(driver, "Fit View");

  await press(driver, "a", Key.CONTROL);
  await driver.wait(async () => (await shownNodes(driver)).every((node) => node.selected), 5000);
  assert.deepEqual(await edgeLooks(driver), looks(true));

  // One edge selected by a press on it: its delete button takes the press at its centre.
  const [textEdge] = edges[0];
  // The middle of its path, from canvas coordinates to the window's.
  const { x: viewX, y: viewY, zoom } = await shownViewport(driver);
  const onEdge = await driver.executeScript(
    `const [id, x, y, zoom] = arguments;
     const path = document.getElementById(id);
     const point = path.getPointAtLength(path.getTotalLength() / 2);
     const pane = document.querySelector(".react-flow").getBoundingClientRect();
     return { x: Math.round(pane.left + x + point.x * zoom), y: Math.round(pane.top + y + point.y * zoom) };`,
    textEdge,
    viewX,
    viewY,
    zoom,
  );
  const pressAt = ({ x, y }) =>
    driver.actions().move({ x, y, origin: "viewport" }).press().release().perform();
  const deleteButtons = () => driver.findElements(By.css("button[title='Delete edge']"));
  const empty = await driver.executeScript(`
    for (let y = 100; y < innerHeight - 100; y += 20) {
      for (let x = innerWidth - 100; x > 100; x -= 20) {
        if (document.elementFromPoint(x, y)?.classList.contains("react-flow__pane")) return { x, y };
      }
    }
    return null;`);
  await pressAt(empty);
  await driver.wait(async () => (await deleteButtons()).length === 0, 5000, "the selection stays");
  await pressAt(onEdge);
  await driver.wait(async () => (await deleteButtons()).length === 1, 5000, "the edge is not selected");
  const [button] = await deleteButtons();
  const centre = await centreOf(driver, button);
  const hit = await driver.executeScript(
    `const hit = document.elementFromPoint(arguments[1].x, arguments[1].y);
     return arguments[0].contains(hit) || (hit?.outerHTML.slice(0, 120) ?? "nothing");`,
    button,
    centre,
  );
  assert.equal(hit, true, "the delete button's centre is covered");
  await pressAt({ x: Math.round(centre.x), y: Math.round(centre.y) });
  const left = await waitForEdges(driver, 4);
  assert.ok(!left.some((edge) => edge.id === textEdge), "the pressed edge is still there");
});

test("with the gallery open, one press opens the add-node panel over it, and Escape closes the panel alone", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "Layers");
  const gallery = await driver.findElement(By.css("aside[aria-label='Gallery']"));
  const galleryOpen = async () =>
    (await gallery.getAttribute("data-open")) === "true" &&
    (await driver.executeScript("return getComputedStyle(arguments[0]).opacity", gallery)) === "1";
  await (await driver.findElement(By.css("button[title='Gallery']"))).click();
  await driver.wait(galleryOpen, 5000, "the gallery did not open");

  const addNode = () => driver.findElement(By.css("button[title='Add Node']"));
  const panel = async () => (await driver.findElements(By.css("#add-node-panel")))[0];
  await (await addNode()).click();
  const shown = await driver.wait(panel, 5000, "one press did not open the panel");
  const imageRow = await shown.findElement(By.xpath(".//button[.//span[normalize-space()='Image']]"));
  for (const part of [await shown.findElement(By.css("input")), imageRow]) {
    const hit = await driver.executeScript(
      `const r = arguments[1].getBoundingClientRect();
       const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
       return arguments[0].contains(hit) || (hit?.outerHTML.slice(0, 120) ?? "nothing");`,
      shown,
      part,
    );
    assert.equal(hit, true, "the panel lies under another layer");
  }

  await press(driver, Key.ESCAPE);
  await driver.wait(async () => (await panel()) === undefined, 5000, "Escape left the panel open");
  assert.ok(await galleryOpen(), "the same Escape closed the gallery");

  await (await addNode()).click();
  await (await driver.wait(panel, 5000)).findElement(By.xpath(".//button[.//span[normalize-space()='Image']]")).click();
  const [node] = await waitForNodes(driver, 1);
  assert.equal(node.kind, "ImageNode");
  assert.equal(await panel(), undefined);
});

test("a press on Add Node opens the panel while the gallery slides in from under it", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "Gallery first");
  const gallery = await driver.findElement(By.css("aside[aria-label='Gallery']"));
  const galleryState = () =>
    driver.executeScript(
      "return [arguments[0].dataset.open, getComputedStyle(arguments[0]).opacity]",
      gallery,
    );
  const atCentre = async (css) => {
    const { x, y } = await centreOf(driver, await driver.findElement(By.css(css)));
    return { x: Math.round(x), y: Math.round(y), origin: "viewport" };
  };
  const galleryButton = await atCentre("button[title='Gallery']");
  const addNode = await atCentre("button[title='Add Node']");
  const pressAt = (point) => driver.actions().move(point).press().release().perform();
  const panelShown = async () => (await driver.findElements(By.css("#add-node-panel"))).length === 1;
  // Whether the gallery lies across the button's centre.
  const overButton = `
    const r = document.querySelector("aside[aria-label='Gallery']").getBoundingClientRect();
    return r.left < ${addNode.x} && ${addNode.x} < r.right;`;

  // Styled as with a GPU, where the gallery fades as it slides in (without
  // one it is opaque from its first frame), and sliding in slowly, so that
  // each press below falls within the slide however loaded the machine is.
  await driver.executeScript(`
    delete document.documentElement.dataset.rendering;
    const slow = document.createElement("style");
    slow.textContent = ".gallery-panel[data-open='true'] { transition-duration: 5s; }";
    document.head.append(slow);
    window.galleryOverPresses = [];
    document.addEventListener("pointerdown", (event) => {
      if (event.target.closest?.("button[title='Add Node']")) {
        window.galleryOverPresses.push((() => { ${overButton} })());
      }
    }, true);`);

  const rounds = 4;
  const lost = [];
  for (let round = 0; round < rounds; round++) {
    await pressAt(galleryButton);
    await driver.wait(() => driver.executeScript(overButton), 5000, "the gallery did not slide in");
    await pressAt(addNode);
    const opened = await driver
      .wait(panelShown, 2000)
      .then(() => true)
      .catch(() => false);
    if (!opened) lost.push(round);
    if (opened) {
      await press(driver, Key.ESCAPE);
      await driver.wait(async () => !(await panelShown()), 5000, "Escape left the panel open");
    }
    await press(driver, Key.ESCAPE);
    await driver.wait(
      async () => (await galleryState()).join() === "false,0",
      5000,
      "the gallery did not close",
    );
  }
  assert.deepEqual(lost, [], "the press on Add Node was lost in these rounds");
  // Each press came while the gallery lay across the button.
  assert.deepEqual(
    await driver.executeScript("return window.galleryOverPresses"),
    Array(rounds).fill(true),
  );
});

test("a selected node is fitted with its whole face in view, clear of the parameters panel; a small one at 200 %", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "One node");
  const fitOne = async (key, zoom) => {
    const node = await addByKey(driver, key);
    await (await nodeElement(driver, node.id)).click();
    await press(driver, "f");
    await waitUntilSettled(driver);
    const { parts, problems } = await faceProblems(driver, node.id);
    assert.deepEqual(problems, [], node.kind);
    assert.ok(parts.includes("[data-node-header]"), `${node.kind}: the header does not show`);
    await assertFitted(driver, node.kind);
    if (zoom) assert.equal((await shownViewport(driver)).zoom, zoom, node.kind);
    return parts;
  };
  // Its header, prompt, model menu, run button and port labels do not fit
  // in the window at 200 %: the view is zoomed out for them.
  const parts = await fitOne("i");
  await driver.wait(until.elementLocated(By.css("[role='region'][aria-label='Parameters']")), 5000);
  for (const part of ["[data-node-controls]", "[data-port-labels]", "button[title='Run']"]) {
    assert.ok(parts.includes(part), `${part} does not show`);
  }
  await press(driver, Key.DELETE);
  await waitForNodes(driver, 0);
  // A media-upload node with its header does: the zoom stops at the canvas's limit.
  await fitOne("u", 2);
});

test("the first view, the F key and Fit View keep every node's header, controls and labels in view, clear of the floating controls", async () => {
  const { home, driver } = await start();
  await createWorkflow(driver, "Corners");
  for (const [count, key] of ["t", "v", "a", "u", "i"].entries()) {
    await press(driver, key);
    await waitForNodes(driver, count + 1);
  }
  let record;
  await driver.wait(async () => (record = await storedRecord(driver, "Corners"))?.nodes.length === 5, 10000);
  // A node in each corner and one in the middle, none selected: the text
  // node with its long labels top left, and by the minimap the image node
  // with a prompt and a failure, which make its controls taller.
  const places = {
    TextNode: [0, 0],
    VideoNode: [1400, 0],
    AudioNode: [0, 800],
    MediaUploadNode: [700, 400],
    ImageNode: [1400, 800],
  };
  const prompt = "A lighthouse at dusk, long exposure, waves breaking on the rocks below";
  record.nodes = record.nodes.map((node) => ({
    ...node,
    selected: false,
    position: { x: places[node.type][0], y: places[node.type][1] },
    data:
      node.type === "ImageNode"
        ? { ...node.data, inputs: { ...node.data.inputs, prompt }, errorMessage: "Generation failed" }
        : node.data,
  }));
  await runInQuietPage(driver, "return true");
  plantProjects(home, [record]);
  await driver.get("vellarion://localhost/");
  await (await waitForText(driver, "Corners")).click();
  await waitForNodes(driver, 5);

  const field = await driver.findElement(By.css("input[aria-label='Zoom']"));
  const fits = [
    ["the first view", null],
    ["the F key", () => press(driver, "f")],
    ["Fit View", async () => (await driver.findElement(By.css("button[title='Fit View']"))).click()],
  ];
  for (const [what, fit] of fits) {
    if (fit) {
      // From another view: a zoom typed into the toolbar.
      await field.click();
      await press(driver, "a", Key.CONTROL);
      await driver.actions().sendKeys("150", Key.ENTER).perform();
      await driver.executeScript("document.activeElement.blur()");
      await waitUntilSettled(driver);
      await fit();
    }
    await waitUntilSettled(driver);
    const view = await shownViewport(driver);
    for (const node of record.nodes) {
      const { problems } = await faceProblemsUnderPointer(driver, node.id);
      assert.deepEqual(problems, [], `${what}, ${node.type}`);
    }
    assert.deepEqual(await shownViewport(driver), view, `${what}: the view moved`);
  }
});


// WebKitWebDriver delivers the first wheel action of a session only (later
// ones send no event), and releasing the actions sends that step again
// reversed, at the window's top left corner: a step up, which pans the
// canvas back. This test makes one wheel step and never releases.
test("undo takes back the node added, not a real wheel step since, neither shown nor saved", async () => {
  const { driver } = await start();
  await createWorkflow(driver, "Undo and the view");
  const audio = await addByKey(driver, "a");
  await waitUntilSettled(driver);
  const before = await shownViewport(driver);
  const point = await driver.executeScript(`
    for (let y = innerHeight - 120; y > 120; y -= 20) {
      for (let x = 120; x < innerWidth / 2; x += 20) {
        if (document.elementFromPoint(x, y)?.classList.contains("react-flow__pane")) return { x, y };
      }
    }
    return null;`);
  assert.ok(point, "no empty canvas to turn the wheel over");
  await driver.actions().move({ x: point.x, y: point.y }).perform();
  await driver.actions().scroll(point.x, point.y, 0, 100).perform();
  await driver.wait(
    async () => (await shownViewport(driver)).y === before.y - 100,
    5000,
    "the wheel step did not pan the view",
  );
  const wheeled = await shownViewport(driver);
  await watchSaveBadge(driver);

  await press(driver, "z", Key.CONTROL);
  await waitForNodes(driver, 0);
  await waitForSaveCycle(driver);
  assert.deepEqual(await shownViewport(driver), wheeled);
  const record = await storedRecord(driver, "Undo and the view");
  assert.deepEqual(record.nodes, []);
  assert.deepEqual(record.viewport, { x: wheeled.x, y: wheeled.y, zoom: wheeled.zoom });
  assert.ok(audio.kind === "AudioNode");
});

// Each node's box, its handles' boxes (in canvas units, from the node's
// corner), its face's detail and its text, and each edge's ends, in canvas
// coordinates, rounded to a tenth.
function drawnGeometry(driver) {
  return driver.executeScript(`
    const zoom = Number(/scale\\(([\\d.]+)\\)/.exec(document.querySelector(".react-flow__viewport").style.transform)[1]);
    const r = (v) => Math.round(v * 10) / 10;
    const nodes = {};
    for (const node of document.querySelectorAll(".react-flow__node")) {
      const [x, y] = /translate\\(([-\\d.]+)px, ([-\\d.]+)px\\)/.exec(node.style.transform).slice(1).map(Number);
      const frame = node.getBoundingClientRect();
      const face = node.firstElementChild;
      nodes[node.dataset.id] = {
        box: [x, y, node.offsetWidth, node.offsetHeight],
        handles: [...node.querySelectorAll(".react-flow__handle")].map((handle) => {
          const h = handle.getBoundingClientRect();
          return [handle.dataset.handleid ?? "out", r((h.left - frame.left) / zoom), r((h.top - frame.top) / zoom), r(h.width / zoom), r(h.height / zoom)];
        }),
        detail: face.dataset.face ?? "whole",
        text: node.textContent.length,
        ring: face.style.outlineColor !== "",
      };
    }
    const edges = {};
    for (const path of document.querySelectorAll("path.react-flow__edge-path[id]")) {
      const a = path.getPointAtLength(0), b = path.getPointAtLength(path.getTotalLength());
      edges[path.id] = [r(a.x), r(a.y), r(b.x), r(b.y)];
    }
    return { nodes, edges };`);
}

test("seen from afar the faces are drawn as an overview, with no text, in the same boxes, handles and edge ends as whole", async () => {
  const { home, driver } = await start();
  await createWorkflow(driver, "Afar");
  for (const [count, key] of ["t", "i", "u", "v", "a", "t"].entries()) {
    await press(driver, key);
    await waitForNodes(driver, count + 1);
  }
  let record;
  await driver.wait(async () => (record = await storedRecord(driver, "Afar"))?.nodes.length === 6, 10000);
  // A picture for the image node's output and for the upload node.
  const picture = (folder) => {
    const file = path.join(home.documents, "Vellarion", folder, "afar.png");
    mkdirSync(path.dirname(file), { recursive: true });
    copyFileSync(path.join(repoRoot, "icons", "128x128.png"), file);
    return file;
  };
  const output = picture("Outputs");
  const upload = picture("Uploads");
  const data = [
    { text: "A text long enough for a few lines of the text area, seen from afar as lines.\nAnd one more." },
    { lastOutputUrl: output, lastSavedPath: output, runState: "success", progress: 1 },
    { outputType: "image", fileName: "afar.png", mimeType: "image/png", mediaUrl: upload, replicateUrl: upload, runState: "success", progress: 1 },
    {},
    {},
    {},
  ];
  const target = record.nodes[5];
  const ports = ["prompt", "image_url", "image_url", "video_url", "audio_url"];
  const types = ["text", "image", "images", "video", "audio"];
  record.nodes = record.nodes.map((node, i) => ({
    ...node,
    data: { ...node.data, ...data[i] },
    selected: i === 5,
    // All in the window from 60 % down.
    position: i < 5 ? { x: (i % 3) * 360, y: Math.floor(i / 3) * 460 } : { x: 1200, y: 200 },
  }));
  record.edges = record.nodes.slice(0, 5).map((source, i) => ({
    id: `e-${i}`,
    source: source.id,
    target: target.id,
    sourceHandle: null,
    targetHandle: `port:${ports[i]}`,
    type: "output",
    data: { portType: types[i] },
  }));
  await runInQuietPage(driver, "return true");
  plantProjects(home, [record]);
  await driver.get("vellarion://localhost/");
  await (await waitForText(driver, "Afar")).click();
  await waitForNodes(driver, 6);
  await waitForEdges(driver, 5);

  const field = await driver.findElement(By.css("input[aria-label='Zoom']"));
  const zoomTo = async (percent) => {
    await field.click();
    await press(driver, "a", Key.CONTROL);
    await driver.actions().sendKeys(String(percent), Key.ENTER).perform();
    await waitUntilSettled(driver);
    await driver.executeScript("document.activeElement.blur()");
    // The picture of a face drawn anew has loaded.
    await driver.wait(
      () => driver.executeScript(`return [...document.querySelectorAll(".react-flow__node img")].every((img) => img.complete);`),
      5000,
    );
    return drawnGeometry(driver);
  };
  const details = (geometry) => Object.values(geometry.nodes).map((node) => node.detail);
  const shapes = (geometry) => ({
    nodes: Object.fromEntries(Object.entries(geometry.nodes).map(([id, node]) => [id, [node.box, node.handles]])),
    edges: geometry.edges,
  });

  const whole = await zoomTo(60);
  assert.deepEqual(details(whole), Array(6).fill("whole"));
  assert.ok(whole.nodes[record.nodes[0].id].text > 0, "the text node shows its text");
  // Coming down, the faces stay whole until their text is 4 px high (a third).
  assert.deepEqual(details(await zoomTo(40)), Array(6).fill("whole"));

  const afar = await zoomTo(30);
  assert.deepEqual(details(afar), Array(6).fill("overview"));
  // Not a letter, and nothing moves: the boxes, the handles, the edges' ends.
  assert.deepEqual(Object.values(afar.nodes).map((node) => node.text), Array(6).fill(0));
  assert.deepEqual(shapes(afar), shapes(whole));
  // The selection as a ring.
  assert.deepEqual(
    record.nodes.map((node) => afar.nodes[node.id].ring),
    [false, false, false, false, false, true],
  );

  // Going up, whole again from 6 px (a half).
  assert.deepEqual(details(await zoomTo(40)), Array(6).fill("overview"));
  const again = await zoomTo(50);
  assert.deepEqual(details(again), Array(6).fill("whole"));
  assert.deepEqual(shapes(again), shapes(whole));
});
