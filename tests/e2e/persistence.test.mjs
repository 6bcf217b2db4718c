// Local storage (projects, settings) survives a restart of the app.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { launchApp, makeHome } from "./harness.mjs";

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
