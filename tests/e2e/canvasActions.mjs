// What a user does on the canvas of one workflow, for the end-to-end tests
// that build and run workflows: add a node with its key and move it, select
// it, wire an output into an input port, and read a node's data as the
// project store saved them.
import path from "node:path";
import { By } from "selenium-webdriver";
import { centreOf, dragBetween, readStoredProjects } from "./harness.mjs";

/** A CSS locator inside the node with this id. */
export const nodeCss = (id, css = "") => By.css(`.react-flow__node[data-id="${id}"] ${css}`);

/** Today's folder name under Outputs, as the save commands name it. */
export function dayFolder(now = new Date()) {
  const two = (n) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

/** The history database under a test HOME. */
export const databaseFile = (home) => path.join(home.home, ".config", "app.vellarion.desktop", "vellarion.db");

// A workflow just opened takes its stored view, then is fitted to its
// nodes once they are measured: a click aimed before that lands where the
// node was. Waits until the view has held still for a few frames.
export async function waitForSteadyView(driver) {
  let last;
  let still = 0;
  await driver.wait(
    async () => {
      const transform = await driver.executeScript(
        `return new Promise((done) => requestAnimationFrame(() =>
           done(document.querySelector(".react-flow__viewport")?.style.transform ?? null)));`,
      );
      still = transform !== null && transform === last ? still + 1 : 0;
      last = transform;
      return still >= 5;
    },
    10000,
    () => `the view did not settle: ${last}`,
  );
}

// `session.driver` is read at each call, so the actions can be made before
// the app is launched and survive a restart.
export function canvasActions(session, workflow) {
  const driver = () => session.driver;

  function nodeIds(kind) {
    return driver().executeScript(
      `return [...document.querySelectorAll(".react-flow__node-${kind}")].map((n) => n.dataset.id);`,
    );
  }

  async function project() {
    const stored = await readStoredProjects(driver());
    return stored.projects.find((p) => p.name === workflow);
  }

  // Waits until the node's saved data pass `check`, and gives them.
  async function waitForData(id, check, message, timeout = 20000) {
    let data;
    await driver().wait(
      async () => check((data = (await project())?.nodes.find((n) => n.id === id)?.data)),
      timeout,
      () => `${message}: ${JSON.stringify(data)}`,
    );
    return data;
  }

  async function select(id) {
    await (await driver().findElement(nodeCss(id, "[data-node-body]"))).click();
    // The header is added with the selection, then fades in.
    await driver().wait(
      async () => {
        const [header] = await driver().findElements(nodeCss(id, "[data-node-header]"));
        return header !== undefined && (await header.getCssValue("opacity")) === "1";
      },
      5000,
      "the header did not show",
    );
  }

  // Waits for a new node of this kind, beside those listed in `before`; gives its id.
  async function newNode(kind, before) {
    let id;
    await driver().wait(
      async () => (id = (await nodeIds(kind)).find((n) => !before.includes(n))),
      10000,
      `no new ${kind}`,
    );
    return id;
  }

  // Adds a node with its key and moves it by (dx, dy); gives its id, selected.
  async function addNode(key, kind, dx, dy) {
    const before = await nodeIds(kind);
    // Keys typed into a field are the field's, not the canvas's.
    await driver().executeScript("document.activeElement?.blur()");
    await driver().actions().sendKeys(key).perform();
    const id = await newNode(kind, before);
    await moveNode(id, dx, dy);
    return id;
  }

  // Moves a new node by (dx, dy) by its header (a text node's body does not
  // move it) once it is drawn; leaves it selected.
  async function moveNode(id, dx, dy) {
    await driver().wait(
      async () =>
        driver().executeScript(
          `const n = document.querySelector('.react-flow__node[data-id="${id}"]'); return n && n.style.visibility !== 'hidden';`,
        ),
      10000,
      "the node is not drawn",
    );
    await select(id);
    const header = await driver().findElement(nodeCss(id, "[data-node-header] [data-node-title]"));
    const from = await centreOf(driver(), header);
    await dragBetween(driver(), from, { x: from.x + dx, y: from.y + dy });
    await select(id);
  }

  // Drags from one node's output onto an input port of another.
  async function connect(sourceId, targetId, port) {
    const output = await driver().findElement(nodeCss(sourceId, ".react-flow__handle.source"));
    const input = await driver().findElement(nodeCss(targetId, `[data-handleid="port:${port}"]`));
    await dragBetween(driver(), await centreOf(driver(), output), await centreOf(driver(), input));
    await driver().wait(
      async () => (await project())?.edges.some((e) => e.source === sourceId && e.target === targetId),
      10000,
      `the edge into ${port} was not made`,
    );
  }

  async function typePrompt(id, text) {
    await (await driver().findElement(nodeCss(id, "textarea[aria-label='Prompt']"))).sendKeys(text);
  }

  // Puts the pointer on the node until its hover button with this title has
  // faded in (a node adds its hover-only parts when the pointer first enters
  // it); gives the button.
  async function hoverButton(id, title) {
    const body = await driver().findElement(nodeCss(id, "[data-node-body]"));
    const opaque = (element) =>
      driver().executeScript(
        `let opacity = 1;
         for (let e = arguments[0]; e; e = e.parentElement) opacity *= Number(getComputedStyle(e).opacity);
         return opacity === 1;`,
        element,
      );
    for (let attempt = 0; attempt < 5; attempt++) {
      // In from outside the node: the web view may keep an older hover
      // state for the node's ancestors after its content changed.
      await driver().actions().move({ x: 2, y: 2 }).move({ origin: body, x: attempt % 2, y: 0 }).perform();
      const shown = await driver()
        .wait(async () => {
          const [button] = await driver().findElements(nodeCss(id, `button[title='${title}']`));
          return button !== undefined && (await button.isDisplayed()) && (await opaque(button)) && button;
        }, 1000)
        .catch(() => null);
      if (shown) return shown;
    }
    throw new Error(`"${title}" does not show on hover`);
  }

  const runButton = (id) => driver().findElement(nodeCss(id, "button[title='Run']"));

  return {
    nodeIds,
    project,
    waitForData,
    select,
    newNode,
    addNode,
    moveNode,
    connect,
    typePrompt,
    hoverButton,
    runButton,
  };
}
