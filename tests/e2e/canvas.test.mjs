// The workflow editor in the real app: nodes added, moved, wired, duplicated
// and deleted with real pointer and key presses; undo and redo; auto-save
// into local storage, a restart, the project header, and the interface scale.
import assert from "node:assert/strict";
import { after, afterEach, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import {
  centreOf,
  clickText,
  createWorkflow,
  dragBetween,
  launchApp,
  makeHome,
  readStoredJson,
  runInQuietPage,
  waitForText,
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
      .map((path) => ({ id: path.id, stroke: path.getAttribute("stroke") }));`);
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
  const stored = await readStoredJson(driver, "vellarion-projects");
  return stored.state.projects.find((project) => project.name === name);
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
  assert.equal(edge.stroke, "#3b82f6", "a prompt input is a text port");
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
  const stored = await readStoredJson(driver, "vellarion-projects");
  assert.deepEqual(stored.state.projects.map((project) => project.name).sort(), [
    "Renamed first",
    "Untitled Workflow",
  ]);
  assert.equal(stored.state.activeProjectId, renamed.id);
});

test("at an interface scale of 150 % the page fills the window and nodes follow the pointer", async () => {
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
  const corner = await driver.executeScript(
    "const r = arguments[0].getBoundingClientRect(); return [r.left, r.top];",
    menu,
  );
  assert.deepEqual(corner, [drop.x, drop.y]);
});
