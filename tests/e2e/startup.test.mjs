// Start-up failures end the process with status 101 and one message.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { test } from "node:test";
import { binary, makeHome } from "./harness.mjs";

test("without a display the media server starts first, then the app exits with 101", () => {
  const home = makeHome();
  try {
    const env = { ...home.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(binary, [], { env, encoding: "utf8", timeout: 30000 });
    assert.equal(run.status, 101, run.stderr);
    const lines = run.stderr.split("\n").filter((l) => l.startsWith("[media-server]") || l.startsWith("error"));
    assert.match(lines[0] ?? "", /^\[media-server\] listening on http:\/\/127\.0\.0\.1:\d+$/);
    assert.match(lines[1] ?? "", /^error while running the Vellarion application: /);
  } finally {
    home.remove();
  }
});
